// Article files, the article buffer, the reading window and scrolling.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kArticleBufferSize = 50000;
inline constexpr std::uint8_t EndMark = 0xF5;

// The text of the open article: byte i is byte i of its file.
extern std::uint8_t ArticleBuffer[kArticleBufferSize];

void ClearArticleBuffer();
void OpenArticle();
void OpenSecretArticle();
void RenderArticle();
void LineDown();
void PageDown();
void LineUp();
void PageUp();
