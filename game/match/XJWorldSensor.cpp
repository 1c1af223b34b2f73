/*
 * Each sensor's user data tags it as a sensor that points back to itself.
 */
#include "game/match/XJWorldSensor.h"

XJWorldSensor::XJWorldSensor() : userData_{XJBodyUserData::kindSensor, this} {}
