/*
 * Tags this sensor's user data as a sensor pointing back to this record.
 */
#include "game/match/world/XJWorldSensor.h"

XJWorldSensor::XJWorldSensor() : userData_{XJBodyUserData::kindSensor, this} {}
