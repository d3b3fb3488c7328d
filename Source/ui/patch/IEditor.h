#pragma once

/** An editor of the document that knows whether it holds unsaved changes.
    Message thread. */
class IEditor
{
public:
    virtual ~IEditor() = default;
    virtual bool isDirty() = 0;
    virtual void setDirty (bool dirty) = 0;
};
