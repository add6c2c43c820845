// Every device model of the suite, one function per kind, in the files of
// their families. Listed here once for the table of modelOf.
#pragma once

#include "core/devices/device_model.h"

namespace zarb {

// sources.cpp
bool writeVoltageSource(ElementWriter& w, const ModelledDevice& device);
bool writeCurrentSource(ElementWriter& w, const ModelledDevice& device);
// passives.cpp
bool writeResistor(ElementWriter& w, const ModelledDevice& device);
bool writeCapacitor(ElementWriter& w, const ModelledDevice& device);
bool writeInductor(ElementWriter& w, const ModelledDevice& device);
// op_amps.cpp
bool writeIdealOpAmp(ElementWriter& w, const ModelledDevice& device);
bool writeNonidealOpAmp(ElementWriter& w, const ModelledDevice& device);
// controlled_sources.cpp
bool writeVoltageControlledVoltageSource(ElementWriter& w, const ModelledDevice& device);
bool writeVoltageControlledCurrentSource(ElementWriter& w, const ModelledDevice& device);
bool writeCurrentControlledVoltageSource(ElementWriter& w, const ModelledDevice& device);
bool writeCurrentControlledCurrentSource(ElementWriter& w, const ModelledDevice& device);
// connections.cpp
bool writeNullator(ElementWriter& w, const ModelledDevice& device);
bool writeNorator(ElementWriter& w, const ModelledDevice& device);
bool writeOpenCircuit(ElementWriter& w, const ModelledDevice& device);
bool writeShortCircuit(ElementWriter& w, const ModelledDevice& device);
// coupled_coils.cpp
bool writeTransformer(ElementWriter& w, const ModelledDevice& device);
bool writeCoupledCoils(ElementWriter& w, const ModelledDevice& device);

}  // namespace zarb
