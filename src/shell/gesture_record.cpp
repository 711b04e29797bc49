#include "shell/gesture_record.hpp"

#include <algorithm>

namespace brindlex {
namespace {

// Strangers' documents remembered at once.
constexpr std::size_t remembered_strangers = 64;

}  // namespace

void GestureRecord::input(Document document, Clock::time_point at) {
  m_input = std::move(document);
  m_input_at = at;
}

void GestureRecord::stir(const std::string& document_id, PageClass page, Clock::time_point at) {
  if (page != PageClass::other) return;
  // The oldest go first: what counts is what came just before the input.
  std::erase_if(m_stranger_stirs, [&](const auto& stir) { return stir.first == document_id; });
  if (m_stranger_stirs.size() == remembered_strangers) m_stranger_stirs.erase(m_stranger_stirs.begin());
  m_stranger_stirs.emplace_back(document_id, at);
}

void GestureRecord::present(const Document& document) {
  if (document.page != PageClass::other) return;
  // Past so many, strangers are taken to be there until the next top document.
  if (m_strangers.size() == remembered_strangers) m_too_many_strangers = true;
  else m_strangers.push_back(document.id);
}

void GestureRecord::gone(const std::string& document_id) {
  if (m_input && m_input->id == document_id) m_input.reset();
  std::erase(m_strangers, document_id);
}

void GestureRecord::clear() {
  m_input.reset();
  m_stranger_stirs.clear();
  m_strangers.clear();
  m_too_many_strangers = false;
}

std::optional<GestureRecord::Document> GestureRecord::asker(Clock::time_point at) const {
  if (!m_input || at - m_input_at > input_life) return std::nullopt;
  for (const auto& [document, stirred] : m_stranger_stirs) {
    if (document != m_input->id && stirred + stir_margin >= m_input_at) return std::nullopt;
  }
  return m_input;
}

PageClass GestureRecord::asker_class(Clock::time_point at) const {
  const auto document = asker(at);
  return document ? document->page : PageClass::other;
}

}  // namespace brindlex
