/*
 * Keeps a route's JSON text and hands it out in numbered parts. SetRoute stores the text and its
 * cuts before it signals the new id, so a listener can call routePart at once.
 */
#include "app/route_channel.h"

namespace quorvan {

namespace {
// A part ends before a byte that goes on a character (10xxxxxx).
bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

void RouteChannel::SetRoute(int id, std::shared_ptr<const std::string> json) {
  routeId_ = id;
  route_ = json ? std::move(json) : std::make_shared<const std::string>();
  partStarts_ = PartStarts();
  emit routeChanged(id);
}

void RouteChannel::SetRoute(int id, const QString& json) {
  SetRoute(id, std::make_shared<const std::string>(json.toStdString()));
}

// The first start is always 0, so an empty route still has one, empty, part. A cut moves forward
// past continuation bytes, making a part up to 3 bytes longer in valid UTF-8.
std::vector<size_t> RouteChannel::PartStarts() const {
  std::vector<size_t> starts{0};
  const std::string& text = *route_;
  for (size_t at = kPartBytes; at < text.size(); at += kPartBytes) {
    while (at < text.size() && Continues(text[at])) ++at;
    if (at < text.size()) starts.push_back(at);
  }
  return starts;
}

void RouteChannel::SetViewNote(const QString& text) {
  if (text == viewNote_) return;
  viewNote_ = text;
  emit viewNoteChanged(text);
}

QVariantList RouteChannel::routePart(int part) const {
  const int parts = static_cast<int>(partStarts_.size());
  QString text;
  if (part >= 0 && part < parts) {
    const size_t from = partStarts_[static_cast<size_t>(part)];
    const size_t to = part + 1 < parts ? partStarts_[static_cast<size_t>(part) + 1] : route_->size();
    text = QString::fromUtf8(route_->data() + from, static_cast<qsizetype>(to - from));
  }
  // A part out of range has empty text but still tells the id and the count.
  return {routeId_, part, parts, text};
}

}  // namespace quorvan
