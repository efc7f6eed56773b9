// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A forward scanner over the parts of an XML document: the declaration, start and
/// empty tags with their attributes, text (whitespace included, as written), CDATA,
/// and everything else (comments, processing instructions, end tags...) as `Other`.
///
/// `Load` reads the whole document first, so a document that is not well-formed XML
/// (empty, truncated, not XML at all) is refused as a whole and never half-scanned.
/// Comments, processing instructions and blanks before the declaration are parts of
/// their own (`Other`, `Other` and `Text`), followed by the declaration. No external
/// entity, DTD or network resource is ever fetched.
class XmlScanner {
  public:
    static constexpr std::size_t kMaxDocumentBytes = 16u << 20;

    enum class PartKind { Declaration, StartTag, EmptyTag, Text, CData, Other };
    struct Part {
        PartKind kind = PartKind::Other;
        std::string name; ///< tag name; empty for text and the declaration
        std::string text; ///< text and CDATA content
        std::vector<std::pair<std::string, std::string>> attributes; ///< in document order
    };

    /// Replaces the document and rewinds. Returns "" on success, else what is wrong
    /// (with the line number where the parser knows it); the scanner is then empty.
    std::string Load(std::string_view document);
    /// Rewinds to before the first part.
    void Start() { next_ = 0; }
    /// Moves to the next part; false at the end of the document.
    bool Next();
    /// The part `Next` moved to; only valid after it returned true.
    const Part& Current() const { return parts_[next_ - 1]; }

  private:
    std::vector<Part> parts_;
    std::size_t next_ = 0;
};
