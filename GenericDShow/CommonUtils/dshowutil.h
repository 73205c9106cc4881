// The whole DirectShow utility library in one include: the graph-building exception and its
// reports, the graph, pin, seeking, filter-information and graph-file utilities, the running
// object table, the process runner and message-pumping wait, the text log, the file, path,
// system and string utilities.
#pragma once
#include "GenericDShow/CommonUtils/DshException.h"
#include "GenericDShow/CommonUtils/FileUtils.h"
#include "GenericDShow/CommonUtils/FilterInfoUtils.h"
#include "GenericDShow/CommonUtils/GraphFiles.h"
#include "GenericDShow/CommonUtils/GraphUtils.h"
#include "GenericDShow/CommonUtils/MessageBoxes.h"
#include "GenericDShow/CommonUtils/PathUtils.h"
#include "GenericDShow/CommonUtils/PinUtils.h"
#include "GenericDShow/CommonUtils/ProcessRunner.h"
#include "GenericDShow/CommonUtils/RotUtils.h"
#include "GenericDShow/CommonUtils/SeekingUtils.h"
#include "GenericDShow/CommonUtils/StringUtils.h"
#include "GenericDShow/CommonUtils/SystemUtils.h"
#include "GenericDShow/CommonUtils/TextLog.h"
