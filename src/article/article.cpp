#include "article/article.h"

// Articles are not loaded yet: the buffer stays empty and the window blank.
constinit std::uint8_t ArticleBuffer[kArticleBufferSize] = {};

void ClearArticleBuffer() {}
void OpenArticle() {}
void OpenSecretArticle() {}
void RenderArticle() {}
void LineDown() {}
void PageDown() {}
void LineUp() {}
void PageUp() {}
