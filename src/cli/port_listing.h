#pragma once

#include "command_report.h"

class PortMap;

// "ports": COM1 to COM4 with the devices they stand for (the window's port
// map), and every serial device the system lists.
CommandReport listPorts(const PortMap& map);
