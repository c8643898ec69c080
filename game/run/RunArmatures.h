// The skeletal animations a run uses: image, frame list and export of each, as a run registers them
// with the armature cache before it builds its hero, pickups, obstacles and effects.
#pragma once

struct ArmatureFiles {
    const char* image;
    const char* plist;
    const char* exportJson;
};

inline constexpr ArmatureFiles kRunArmatures[] = {
    {"hero/renzhe0.png", "hero/renzhe0.plist", "hero/renzhe.ExportJson"},
    {"fruit/dj0/dj00.png", "fruit/dj0/dj00.plist", "fruit/dj0/dj0.ExportJson"},
    {"fruit/dj1/dj10.png", "fruit/dj1/dj10.plist", "fruit/dj1/dj1.ExportJson"},
    {"fruit/dj2/dj20.png", "fruit/dj2/dj20.plist", "fruit/dj2/dj2.ExportJson"},
    {"fruit/dj3/dj30.png", "fruit/dj3/dj30.plist", "fruit/dj3/dj3.ExportJson"},
    {"fruit/dj4/dj40.png", "fruit/dj4/dj40.plist", "fruit/dj4/dj4.ExportJson"},
    {"fruit/dj5/dj50.png", "fruit/dj5/dj50.plist", "fruit/dj5/dj5.ExportJson"},
    {"fruit/dj6/dj60.png", "fruit/dj6/dj60.plist", "fruit/dj6/dj6.ExportJson"},
    {"zhudang/zhudang0.png", "zhudang/zhudang0.plist", "zhudang/zhudang.ExportJson"},
    {"effe/tx/tx0.png", "effe/tx/tx0.plist", "effe/tx/tx.ExportJson"},
};
