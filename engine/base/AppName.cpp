/*
 * Keeps the name in a function-local static, built on first use and initially empty.
 */
#include "engine/base/AppName.h"

namespace eng {

namespace {
std::string& name() {
    static std::string n;
    return n;
}
}  // namespace

void setAppName(std::string n) {
    name() = std::move(n);
}

const std::string& appName() {
    return name();
}

}  // namespace eng
