// DOORINFO.DAT: the node table, 46-byte records, one per node.
#pragma once

#include <string>

struct NodeEntry {
  std::string PortAddress;  // 4 hexadecimal digits, e.g. "03F8"
  std::string PortIrq;      // 2 characters, decimal, e.g. "4 "
  std::string DropFileDir;  // 40 characters, blank-padded
};
