// The English language file, from its readable source.
#include "lib/kit.h"
#include "lib/language_write.h"
#include "platform/language.h"

namespace
{

// Reads the texts, encodes them and writes the language file; a failed read returns at once, and a
// failed encoding is reported against the texts source, with nothing written.
bool build_language_text(const KitContext& ctx, std::string& error)
{
    std::vector<std::string> texts;
    std::vector<uint8_t> bytes;
    if (!kit_read_texts(ctx, texts, error)) return false;
    if (!kit_language_file(texts, bytes, error)) return kit_source_refused(ctx, KIT_TEXTS_SOURCE, error);
    return kit_write_file(ctx, LANGUAGE_FILE, bytes, error);
}

} // namespace

KIT_SOURCE_STEP(language_text, 10, build_language_text, build_language_text, KIT_TEXTS_SOURCE)
