// The capability report of the start-up log: adapter 0's identifier, then every field of the
// device capabilities in the structure's order.
#pragma once

class CDeviceSetup;

void LogCapabilityReport(CDeviceSetup& devices);
