#pragma once

#include <string>
#include <typeinfo>

namespace ZephyrUtils {

// Namespace-qualified name of a type in dotted form ("Game.Scripts.Controllers.GameController").
std::string QualifiedTypeName(const std::type_info& type);

}  // namespace ZephyrUtils
