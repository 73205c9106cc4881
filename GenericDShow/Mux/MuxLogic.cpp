/*
 * Releases one ready unit at most per call, and none while earlier output is still due.
 */
#include "GenericDShow/Mux/MuxLogic.h"

bool MuxLogic::SampleReady() {
    if (!m_output.Empty()) return true;
    if (m_budget == 0 || !UnitReady()) return false;
    ReleaseUnit();
    if (m_budget != kAllUnits) --m_budget;
    return !m_output.Empty();
}
