#include "door/error_stage.h"

#include <ostream>

namespace {

struct ErrorStageEntry {
  ErrorStage stage;
  int screen;
  const char* text;
};

constexpr ErrorStageEntry kErrorStages[] = {
    {ErrorStage::kCommandLine, 10, "Command Line"},
    {ErrorStage::kConfiguration, 13, "Configuration File"},
    {ErrorStage::kDropFileMissing, 15, "Drop File Missing"},
    {ErrorStage::kDropFileUnusable, 16, "Drop File Unusable"},
    {ErrorStage::kTimeAndLink, 17, "Time Setting And Link"},
    {ErrorStage::kUnknownDropFile, 11, "Unknown Drop File Kind"},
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
