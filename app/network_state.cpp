#include "app/network_state.h"

#include <QNetworkInformation>

namespace quorvan {

SystemNetworkState::SystemNetworkState() {
  available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

bool SystemNetworkState::IsOnline() {
  QNetworkInformation* info = available_ ? QNetworkInformation::instance() : nullptr;
  if (!info) return true;
  switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
      return false;
    default:
      return true;  // online, behind a portal (its own page says so), or not known
  }
}

}  // namespace quorvan
