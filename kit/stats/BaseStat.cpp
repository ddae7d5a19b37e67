/*
 * Carries what the stat kinds share: the type check made before a value is read or written, and
 * the dirty flag with its change event. A typed Set passes ValidateType, then the kind's own
 * SetValue, which stores the value and ends in the base version here.
 */
#include "kit/stats/BaseStat.h"

#include "kit/runtime/InvalidCastError.h"
#include "kit/runtime/TypeName.h"

namespace Korvald::Plugins::KorStats::Models {

void BaseStat::SetIsDirty(bool dirty) {
    _isDirty = dirty;
    // A record that is already dirty raises again, so two changes before one save give two events.
    if (dirty && Changed.HasSubscribers()) Changed.Raise();
}

void BaseStat::ValidateType(std::type_index type) const {
    if (type != GetStatType()) {
        throw ZephyrUtils::InvalidCastError("Stat of type " + StatTypeName(GetStatType()) + " can not be used as " +
                                            StatTypeName(type));
    }
}

bool BaseStat::SetValue(const std::any&) {
    SetIsDirty(true);
    return true;
}

std::string StatTypeName(std::type_index type) {
    if (type == typeid(int32_t)) return "System.Int32";
    if (type == typeid(float)) return "System.Single";
    if (type == typeid(bool)) return "System.Boolean";
    if (type == typeid(int64_t)) return "System.Int64";
    if (type == typeid(DateTime)) return "System.DateTime";
    if (type == typeid(std::string)) return "System.String";
    if (type == typeid(double)) return "System.Double";
    return type.name();
}

}  // namespace Korvald::Plugins::KorStats::Models
