// The article buffer and the two loaders.
//
// A loader zeros the buffer, reads the whole file into it in one read and
// repaints the screen with the first page.  The count of bytes read is kept
// beside the buffer: the text ends there at the latest, so a file that is
// missing, cannot be read or holds no end mark still gives a bounded text
// (an empty one when nothing was read) and never a message.
#include "article/article.h"

#include "article/scramble.h"
#include "data/reader_state.h"
#include "machine/machine.h"
#include "screen/screen.h"

constinit std::uint8_t ArticleBuffer[ArticleBufferSize] = {};
constinit std::uint16_t ArticleBytesRead = 0;
constinit std::uint16_t KeptLine = 0;
constinit std::uint16_t KeptLineStart = 0;
constinit char ArticleFileName[FileNameSize] = {};
constexpr char SecretFileName[FileNameSize] = "F99.LC";
constinit const char* ShownFileName = nullptr;

namespace {

constexpr int ScrambleBlock = 10;
static_assert(sizeof(ScrambleOffsets) == ScrambleBlock);
static_assert(ArticleBufferSize % ScrambleBlock == 0);

// Builds "F<category><item>.lc" from the selection of the pull-down.
void BuildArticleFileName() {
  ArticleFileName[0] = 'F';
  ArticleFileName[1] = static_cast<char>('0' + ReaderState.CurrentCategory);
  ArticleFileName[2] = static_cast<char>('0' + ReaderState.CurrentItem);
  ArticleFileName[3] = '.';
  ArticleFileName[4] = 'l';
  ArticleFileName[5] = 'c';
  ArticleFileName[6] = '\0';
}

// Reads up to a buffer's worth of the named file into the cleared buffer.
// A file that cannot be opened leaves the buffer empty.
void ReadArticleFile(const char* name) {
  ShownFileName = name;
  const FileHandle handle = OpenFile(name, FileAccess::kRead);
  if (handle == NoFile) return;
  const std::uint16_t read = ReadFile(handle, ArticleBufferSize, ArticleBuffer);
  ArticleBytesRead = read < ArticleBufferSize ? read : ArticleBufferSize;
  CloseFile(handle);
}

// Adds the offset table back to every block of ten bytes of the whole
// buffer, whatever the file's length: the zeros behind a short file become
// copies of the table, which lie behind the text and are never shown.
void UnscrambleArticleBuffer() {
  for (std::uint32_t block = 0; block < ArticleBufferSize; block += ScrambleBlock) {
    for (int k = 0; k < ScrambleBlock; ++k) {
      ArticleBuffer[block + k] =
          static_cast<std::uint8_t>(ArticleBuffer[block + k] + ScrambleOffsets[k]);
    }
  }
}

// The title picture or the pull-down box goes; the first page shows.
void ShowFirstPage() {
  ClearScreen();
  DrawBars();
  DrawFrame();
  RenderArticle();
}

}  // namespace

void ClearArticleBuffer() {
  for (std::uint8_t& byte : ArticleBuffer) byte = 0;
  ArticleBytesRead = 0;
  KeptLine = 0;
  KeptLineStart = 0;
}

void OpenArticle() {
  ReaderStateRecord& state = ReaderState;
  state.ArticleShown = 1;
  ClearArticleBuffer();
  state.EndShown = 0;
  BuildArticleFileName();
  state.ScrollLine = 0;
  ReadArticleFile(ArticleFileName);
  ShowFirstPage();
}

void OpenSecretArticle() {
  ReaderStateRecord& state = ReaderState;
  state.ArticleShown = 1;
  ClearArticleBuffer();
  state.EndShown = 0;
  state.ScrollLine = 0;
  ReadArticleFile(SecretFileName);
  UnscrambleArticleBuffer();
  ShowFirstPage();
}
