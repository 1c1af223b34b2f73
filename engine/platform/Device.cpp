#include "engine/platform/Device.h"

#include "engine/core/StandInTrace.h"

namespace dk {

Data Device::getTextureDataForText(const char* /*text*/, const TextDefinition& /*textDefinition*/,
                                   TextAlign /*align*/, int& /*width*/, int& /*height*/,
                                   bool& /*hasPremultipliedAlpha*/) {
    StandInTrace::record("Device::getTextureDataForText");
    return Data();
}

}  // namespace dk
