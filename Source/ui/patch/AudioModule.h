#pragma once

/** What a module needs of the object whose change broadcasts carry the
    engine's sample rate (Hz) and block size (samples); the patch editor
    implements it. Message thread. */
class AudioModule
{
public:
    virtual ~AudioModule() = default;
    virtual float getSampleRate() = 0;
    virtual float getBufferSize() = 0;
};
