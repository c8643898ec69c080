// The application's name, which the host gives before it starts the services: the prefix of every
// diagnostic line ("NAME: FILE: PROBLEM") and the folder of the default save file. The engine
// itself names no application; until a host names one, lines have no prefix and the default save
// folder is "engine".
#pragma once

#include <string>

namespace eng {

void setAppName(std::string name);
const std::string& appName();

}  // namespace eng
