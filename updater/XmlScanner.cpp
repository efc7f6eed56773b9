// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlScanner.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <memory>

namespace {

// libxml2 gives null for an absent name or value, which becomes an empty string.
std::string Text(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The reader never reports the declaration as a node, and libxml2 accepts only one
// at the very start of a document, so it is found there.
bool StartsWithDeclaration(std::string_view document)
{
    // A blank must follow "<?xml", so a processing instruction such as "<?xml-stylesheet" is not
    // taken for the declaration.
    return document.size() > 5 && document.substr(0, 5) == "<?xml" &&
           kBlanks.find(document[5]) != std::string_view::npos;
}

// Comments, processing instructions and blanks written before the declaration, which
// libxml2 refuses there ("XML declaration allowed only at the start of the document").
// They become parts of their own and the parser reads from the declaration on.
struct Prologue {
    std::vector<XmlScanner::Part> parts;
    // Includes a byte order mark at the start, so removing this prefix removes the mark too.
    std::size_t length = 0; ///< bytes before the declaration
};

Prologue PartsBeforeDeclaration(std::string_view document)
{
    using Kind = XmlScanner::PartKind;
    Prologue prologue;
    // A byte order mark before the prologue is skipped, not turned into a part.
    std::size_t at = document.substr(0, 3) == kByteOrderMark ? 3 : 0;
    while (at < document.size() && !StartsWithDeclaration(document.substr(at))) {
        const std::string_view rest = document.substr(at);
        std::size_t end;
        XmlScanner::Part part;
        if (kBlanks.find(rest[0]) != std::string_view::npos) {
            // Takes the run of blanks up to the first other character, or to the end of the
            // document.
            end = std::min(rest.find_first_not_of(kBlanks), rest.size());
            part = {Kind::Text, {}, std::string(rest.substr(0, end)), {}};
        } else if (rest.substr(0, 4) == "<!--" && (end = rest.find("-->", 4)) != rest.npos) {
            end += 3;
            // For "<!-- a -->", "-->" is found at 7, end becomes 10 and the text is rest.substr(4,
            // 3), which is " a ".
            part = {Kind::Other, "#comment", std::string(rest.substr(4, end - 7)), {}};
        } else if (rest.substr(0, 2) == "<?" && (end = rest.find("?>", 2)) != rest.npos) {
            end += 2;
            // The part's name is the target up to the first blank or "?", so "<?pi x?>" gives
            // "pi".
            part = {Kind::Other,
                    std::string(rest.substr(2, rest.find_first_of(" \t\r\n?", 2) - 2)),
                    {},
                    {}};
        } else {
            // Anything else, including an unclosed comment, means no declaration follows.
            return {}; // no declaration follows: the document is read as it is
        }
        prologue.parts.push_back(std::move(part));
        at += end;
    }
    // A document with no declaration, or with one at its very start, yields an empty prologue and
    // is parsed whole.
    if (at >= document.size() || prologue.parts.empty())
        return {};
    prologue.length = at;
    return prologue;
}

struct ErrorSink {
    std::string message;
    // Error line numbers from the parser are shifted by this, so they count from the start of the
    // whole document.
    long lineOffset = 0; ///< lines before the text the parser reads
};

void KeepFirstError(void* userData, xmlErrorPtr error)
{
    auto& sink = *static_cast<ErrorSink*>(userData);
    std::string& message = sink.message;
    // Only the first error of level XML_ERR_ERROR or above is kept; warnings and later errors are
    // dropped.
    if (!message.empty() || !error || error->level < XML_ERR_ERROR)
        return;
    message = "line " + std::to_string(error->line + sink.lineOffset) + ": " +
              Text(BAD_CAST error->message);
    // libxml2 messages end with a newline, which is trimmed.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
}

XmlScanner::Part CurrentPart(xmlTextReaderPtr reader)
{
    using Kind = XmlScanner::PartKind;
    XmlScanner::Part part;
    switch (xmlTextReaderNodeType(reader)) {
    case XML_READER_TYPE_ELEMENT:
        // An element written as "<a/>" becomes one EmptyTag part with no end part.
        part.kind = xmlTextReaderIsEmptyElement(reader) == 1 ? Kind::EmptyTag : Kind::StartTag;
        part.name = Text(xmlTextReaderConstName(reader));
        while (xmlTextReaderMoveToNextAttribute(reader) == 1)
            part.attributes.emplace_back(Text(xmlTextReaderConstName(reader)),
                                         Text(xmlTextReaderConstValue(reader)));
        // Walking the attributes moves the reader onto them; moving back keeps the next read going
        // on from the element itself.
        xmlTextReaderMoveToElement(reader);
        break;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        part.kind = Kind::Text;
        part.text = Text(xmlTextReaderConstValue(reader));
        break;
    case XML_READER_TYPE_CDATA:
        part.kind = Kind::CData;
        part.text = Text(xmlTextReaderConstValue(reader));
        break;
    // End tags, comments and processing instructions keep only their name, for example "#comment"
    // for a comment, as the prologue's comment parts do.
    default:
        part.name = Text(xmlTextReaderConstName(reader));
        break;
    }
    return part;
}

} // namespace

std::string XmlScanner::Load(std::string_view document)
{
    // The old parts are cleared first, so a failed load leaves the scanner empty.
    parts_.clear();
    next_ = 0;
    if (document.empty())
        return "the document is empty";
    if (document.size() > kMaxDocumentBytes)
        return "the document is larger than " + std::to_string(kMaxDocumentBytes) + " bytes";

    Prologue prologue = PartsBeforeDeclaration(document);
    ErrorSink error;
    // Counts the newlines in the removed prologue for the error line offset.
    error.lineOffset = std::count(document.begin(), document.begin() + prologue.length, '\n');
    document.remove_prefix(prologue.length);
    std::vector<Part> parts = std::move(prologue.parts);

    const std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
        xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeTextReader);
    if (!reader)
        return "the XML reader could not be created";
    xmlTextReaderSetStructuredErrorHandler(reader.get(), &KeepFirstError, &error);

    // The reader never reports the declaration, so its part is added here; a byte order mark is
    // skipped when no prologue removed it.
    if (StartsWithDeclaration(document.substr(document.substr(0, 3) == kByteOrderMark ? 3 : 0)))
        parts.push_back({PartKind::Declaration, {}, {}, {}});
    int status;
    while ((status = xmlTextReaderRead(reader.get())) == 1)
        parts.push_back(CurrentPart(reader.get()));
    // The read status is 0 at the normal end and -1 on a parse error; an error caught by the
    // handler also fails the load.
    if (status != 0 || !error.message.empty())
        return error.message.empty() ? "the document is not well-formed XML" : error.message;
    // Parts are committed only after the whole document was read without error.
    parts_ = std::move(parts);
    return {};
}

bool XmlScanner::Next()
{
    // Returns false at the end of the parts, leaving next_ there.
    if (next_ >= parts_.size())
        return false;
    ++next_;
    return true;
}
