// The build facts compiled into the program. They are build settings (see CMakeLists.txt); the
// program reads only the help page address and the product identifier.
#pragma once

struct BuildInfo {
    const char* version;
    const char* buildTime;
    const char* commit;
    const char* manifestUrl;
    const char* helpUrl;
    const char* productKey;
    const char* secondProductKey;
    const char* reportingHost;
    const char* reportingProject;
    // A credential: empty unless the build is given one.
    const char* reportingKey;
    const char* reserved10;
    const char* pipeline;
    const char* reserved12;
    const char* secondPipeline;
    const char* buildTarget;
};

extern const BuildInfo buildInfo;
