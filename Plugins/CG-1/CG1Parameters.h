#pragma once

namespace CG1
{
    /** The type of the parameter tree, which is also the root element of the
        host state's XML and of every preset file. */
    inline constexpr const char* stateType = "CG1State";

    namespace ParameterIds
    {
        inline constexpr const char* threshold = "threshold";
        inline constexpr const char* ceiling = "ceiling";
        inline constexpr const char* release = "release";
        inline constexpr const char* knee = "knee";
        inline constexpr const char* inGain = "inGain";
        inline constexpr const char* outGain = "outGain";
        inline constexpr const char* lookahead = "lookahead";
        inline constexpr const char* autoRelease = "autoRelease";
        inline constexpr const char* stereoLink = "stereoLink";
        inline constexpr const char* bypass = "bypass";
    }
}
