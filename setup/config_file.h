// QUINTARA.CFG: the site's 14-line configuration file.
#pragma once

#include <string>

struct DoorConfig {
  std::string BbsName;            // line 1
  std::string SysopName;          // line 2
  std::string MultiNode;          // line 3, "Y" = multi-node
  std::string LogMode;            // line 4, "LOG" / "NOLOG"
  std::string BbsType;            // line 5
  std::string DropFileName;       // line 6
  std::string AsciiBulletinPath;  // line 7
  std::string AnsiBulletinPath;   // line 8
  std::string CommentLine;        // line 9
  std::string NodeEnvVar;         // line 10
  std::string NodeTableDir;       // line 11
  std::string HandsPerDay;        // line 12
  std::string ExtraDaysPerDay;    // line 13
  std::string PlayAheadDay;       // line 14
};
