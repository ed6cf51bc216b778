#pragma once

// What each PCL driver module does its own way around the entries both share: which driver it is,
// and how a job's output is made, ended, handed to a new context and dropped.
#include "pclcommon/pdev.h"

namespace pclmodule {

extern const pcl::PclDriver kDriver;
extern const char kModuleName[];

// The job's start and end (abandoned: nothing is sent).
BOOL StartJob(pcl::PclPdev& pdev, const WCHAR* documentName);
BOOL EndJob(pcl::PclPdev& pdev, bool abandoned);

// After the job went over to `fresh` at a reset.
BOOL JobHandedOver(pcl::PclPdev& fresh);

// A context ends: the job's output it still holds is dropped.
void DropJob(pcl::PclPdev& pdev);

}  // namespace pclmodule
