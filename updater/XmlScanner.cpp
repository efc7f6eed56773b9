// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlScanner.h"

#include <libxml/xmlreader.h>

#include <memory>

namespace {

std::string Text(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// The reader never reports the declaration as a node, and libxml2 accepts only one
// at the very start of a document, so it is found there.
bool StartsWithDeclaration(std::string_view document)
{
    if (document.substr(0, 3) == "\xEF\xBB\xBF")
        document.remove_prefix(3);
    return document.size() > 5 && document.substr(0, 5) == "<?xml" &&
           std::string_view(" \t\r\n").find(document[5]) != std::string_view::npos;
}

void KeepFirstError(void* userData, xmlErrorPtr error)
{
    auto& message = *static_cast<std::string*>(userData);
    if (!message.empty() || !error || error->level < XML_ERR_ERROR)
        return;
    message = "line " + std::to_string(error->line) + ": " + Text(BAD_CAST error->message);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
}

XmlScanner::Part CurrentPart(xmlTextReaderPtr reader)
{
    using Kind = XmlScanner::PartKind;
    XmlScanner::Part part;
    switch (xmlTextReaderNodeType(reader)) {
    case XML_READER_TYPE_ELEMENT:
        part.kind = xmlTextReaderIsEmptyElement(reader) == 1 ? Kind::EmptyTag : Kind::StartTag;
        part.name = Text(xmlTextReaderConstName(reader));
        while (xmlTextReaderMoveToNextAttribute(reader) == 1)
            part.attributes.emplace_back(Text(xmlTextReaderConstName(reader)),
                                         Text(xmlTextReaderConstValue(reader)));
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
    default:
        part.name = Text(xmlTextReaderConstName(reader));
        break;
    }
    return part;
}

} // namespace

std::string XmlScanner::Load(std::string_view document)
{
    parts_.clear();
    next_ = 0;
    if (document.empty())
        return "the document is empty";
    if (document.size() > kMaxDocumentBytes)
        return "the document is larger than " + std::to_string(kMaxDocumentBytes) + " bytes";

    const std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
        xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeTextReader);
    if (!reader)
        return "the XML reader could not be created";
    std::string error;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), &KeepFirstError, &error);

    std::vector<Part> parts;
    if (StartsWithDeclaration(document))
        parts.push_back({PartKind::Declaration, {}, {}, {}});
    int status;
    while ((status = xmlTextReaderRead(reader.get())) == 1)
        parts.push_back(CurrentPart(reader.get()));
    if (status != 0 || !error.empty())
        return error.empty() ? "the document is not well-formed XML" : error;
    parts_ = std::move(parts);
    return {};
}

bool XmlScanner::Next()
{
    if (next_ >= parts_.size())
        return false;
    ++next_;
    return true;
}
