// The translation unit that owns the plug-in configuration's precompiled
// header; it has no code of its own.
