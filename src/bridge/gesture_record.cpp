/*
 * Remembers the document and time of the last input, and when a page of class other last stirred.
 * asker() weighs the two, and asker_class() falls back to other when it names nobody.
 */
#include "bridge/gesture_record.hpp"

namespace brindlex {

void GestureRecord::input(Document document, Clock::time_point at) {
  m_input = std::move(document);
  m_input_at = at;
}

void GestureRecord::stir(PageClass page, Clock::time_point at) {
  if (page == PageClass::other) m_stranger_stir = at;
}

void GestureRecord::gone(const std::string& document_id) {
  if (m_input && m_input->id == document_id) m_input.reset();
}

void GestureRecord::clear() {
  m_input.reset();
  m_stranger_stir.reset();
}

std::optional<GestureRecord::Document> GestureRecord::asker(Clock::time_point at) const {
  if (!m_input || at - m_input_at > input_life) return std::nullopt;
  // A stir voids the input if it came after it, or before it by no more than stir_margin.
  if (m_stranger_stir && *m_stranger_stir + stir_margin >= m_input_at) return std::nullopt;
  return m_input;
}

PageClass GestureRecord::asker_class(Clock::time_point at) const {
  const auto document = asker(at);
  return document ? document->page : PageClass::other;
}

}  // namespace brindlex
