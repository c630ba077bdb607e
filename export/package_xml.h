#pragma once
// What the readers and writers of a workbook package's XML parts share: the
// parse options that keep a part as written, element names regardless of
// their namespace prefix, and a part written back as text.
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace quorvan::package_xml {

// Options that keep a part as written: its declaration and a cell text made
// only of blanks.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

inline std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// "x:" of "x:row", "" of "row".
inline std::string PrefixOf(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// The first child element with the given local name.
inline pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view local) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && LocalName(child.name()) == local) return child;
  return {};
}

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// The document as text, as the part held it (its own declaration, if any).
inline std::string Serialize(const pugi::xml_document& doc) {
  std::string out;
  StringWriter writer(out);
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out;
}

}  // namespace quorvan::package_xml
