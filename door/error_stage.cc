#include "door/error_stage.h"

#include <ostream>

#include "screens/screen_names.h"

namespace {

struct ErrorStageEntry {
  ErrorStage stage;
  int screen;
  const char* text;
};

constexpr ErrorStageEntry kErrorStages[] = {
    {ErrorStage::kCommandLine, screens::kCommandLineHelp, "Command Line"},
    {ErrorStage::kConfiguration, screens::kConfigurationBad, "Configuration File"},
    {ErrorStage::kDropFileMissing, screens::kDropFileMissing, "Drop File Missing"},
    {ErrorStage::kDropFileUnusable, screens::kDropFileBad, "Drop File Unusable"},
    {ErrorStage::kTimeAndLink, screens::kStartUpFailed, "Time Setting And Link"},
    {ErrorStage::kUnknownDropFile, screens::kUnknownDropFile, "Unknown Drop File Kind"},
};

const ErrorStageEntry* Find(ErrorStage stage) {
  for (const ErrorStageEntry& entry : kErrorStages) {
    if (entry.stage == stage) return &entry;
  }
  return nullptr;
}

}  // namespace

int StageScreen(ErrorStage stage) {
  const ErrorStageEntry* entry = Find(stage);
  return entry ? entry->screen : 0;
}

const char* StageText(ErrorStage stage) {
  const ErrorStageEntry* entry = Find(stage);
  return entry ? entry->text : "Start-Up";
}

std::ostream& operator<<(std::ostream& out, ErrorStage stage) { return out << static_cast<int>(stage); }
