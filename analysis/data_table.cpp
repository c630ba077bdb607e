/*
 * Picks kilometre or mile unit names by the settings' unit text.
 */
#include "analysis/data_table.h"

namespace quorvan {

DataUnits DataUnitsOf(const AnalysisSettings& settings) {
  if (IsMetricUnit(settings.unitText)) return {"km", "km/h", "km/L", "km/h/s"};
  return {"mi", "mph", "mi/L", "mph/s"};
}

}  // namespace quorvan
