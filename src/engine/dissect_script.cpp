// SCRIPTDATA (FLV 10.1, E.4.4): until the AMF values are dissected, the body as one field.

#include "engine/dissect_parts.h"

namespace engine::dissect {

void ScriptData(FieldReader& r) {
    if (!r.atEnd()) r.Raw("SCRIPTDATAVALUE", r.remaining(), "AMF0 values");
}

}  // namespace engine::dissect
