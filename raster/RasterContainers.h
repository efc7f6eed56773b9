// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// The small containers of the raster library: a pointer hash map, a list of rectangles,
/// class registries by name, and the copying of published properties between objects.

/// Capacity after `capacity` when a growable array is full: `smallStep` more while it is
/// below 9, `mediumStep` more from 9 up to `mediumLimit`, a quarter more above that.
int GrownCapacity(int capacity, int smallStep, int mediumStep, int mediumLimit);

/// Raised for an index or key that a container does not hold.
class EListError : public ERasterError {
  public:
    using ERasterError::ERasterError;
};

/// Hash map from pointer-sized keys to pointer-sized data, spread over 256 buckets by the
/// key's second byte, so that keys which are addresses of records land in short buckets.
/// Entries of a bucket keep their insertion order.
class TPointerMap {
  public:
    using TKey = const void*;
    using TData = void*;
    static constexpr int kBucketCount = 256;

    TPointerMap() = default;
    TPointerMap(const TPointerMap&) = delete;
    TPointerMap& operator=(const TPointerMap&) = delete;
    virtual ~TPointerMap() = default;

    /// Bucket of `key`: (key shr 8) and 255.
    static int BucketOf(TKey key);

    /// Adds (`key`, `data`) unless `key` is present. `newItem` tells which happened. Returns
    /// the address of the key's data slot, valid until the bucket next changes.
    TData* Add(TKey key, TData data, bool& newItem);
    /// `Add` with null data.
    TData* Add(TKey key, bool& newItem) { return Add(key, nullptr, newItem); }
    /// True when `key` is present, with its bucket and index in that bucket.
    bool Find(TKey key, int& bucket, int& index) const;
    /// Removes `key` and returns its data; null when the key is absent.
    TData Remove(TKey key);
    /// Returns the data of entry `index` of `bucket` and, while the map counts entries,
    /// removes it. A descendant may override this to free the data; `Clear` calls it for
    /// every entry with the count already 0, then empties the buckets.
    virtual TData Delete(int bucket, int index);
    void Clear();

    /// Data of `key`; an absent key raises `EListError` "Item not found ($0<key in hex>)".
    TData Data(TKey key) const;
    /// Replaces the data of `key`, adding the key when absent.
    void SetData(TKey key, TData data);

    int Count() const { return count_; }
    int BucketCount(int bucket) const { return int(buckets_[bucket].size()); }

  private:
    struct Entry {
        TKey key;
        TData data;
    };
    friend class TPointerMapIterator;

    std::vector<Entry> buckets_[kBucketCount];
    int count_ = 0;
};

/// Walks a `TPointerMap`: buckets in ascending order, the entries of a bucket from the last
/// to the first. The map must not change while it is walked.
class TPointerMapIterator {
  public:
    explicit TPointerMapIterator(const TPointerMap& map) : map_(map) {}

    /// Moves to the next entry and sets `Item` and `Data`; false when none is left.
    bool Next();
    TPointerMap::TKey Item() const { return item_; }
    TPointerMap::TData Data() const { return data_; }

  private:
    const TPointerMap& map_;
    TPointerMap::TKey item_ = nullptr;
    TPointerMap::TData data_ = nullptr;
    int bucket_ = -1;
    int index_ = -1;
};

/// A list of rectangles with explicit capacity (the paint boxes' invalid areas).
class TRectList {
  public:
    TRectList() = default;

    /// Appends `rect`, growing when full; returns its index.
    int Add(const TRect& rect);
    /// Removes rectangle `index`; the following ones move down. Out of range: `EListError`.
    void Delete(int index);
    /// Empties the list and sets the capacity to 10.
    void Clear();
    /// Address of rectangle `index`; null when `index` < 0 or >= `Count`.
    TRect* Item(int index);
    const TRect* Item(int index) const;

    int Count() const { return count_; }
    /// Shrinking drops rectangles from the end; growing adds zero rectangles, raising the
    /// capacity when needed. A negative count counts as 0.
    void SetCount(int count);
    int Capacity() const { return int(list_.size()); }
    /// Never below `Count`.
    void SetCapacity(int capacity);

  private:
    std::vector<TRect> list_; // its size is the capacity
    int count_ = 0;
};

/// A registry of classes by name: each entry pairs a class name with a factory that makes
/// an instance. `Factory` is a std::function type.
template <class Factory> class TClassList {
  public:
    struct Entry {
        std::string className;
        Factory create;
    };

    /// Appends a class; an existing name is not replaced (the first one is found).
    void Add(std::string className, Factory create)
    {
        entries_.push_back({std::move(className), std::move(create)});
    }
    /// The first class whose name equals `className` exactly (case-sensitive); null when none.
    const Entry* Find(std::string_view className) const
    {
        for (const Entry& entry : entries_)
            if (entry.className == className)
                return &entry;
        return nullptr;
    }
    int Count() const { return int(entries_.size()); }
    const Entry& operator[](int index) const { return entries_.at(std::size_t(index)); }

  private:
    std::vector<Entry> entries_;
};

/// Kinds of published properties, as bits of a `TPropertyKinds` set.
enum class TPropertyKind : std::uint8_t {
    pkFloat = 1,
    pkInteger = 2,
    pkEnumeration = 4,
    pkString = 8,
    pkObject = 16,
    pkEvent = 32
};
using TPropertyKinds = std::uint8_t;
constexpr TPropertyKinds kAllPropertyKinds = 63;
constexpr TPropertyKinds kAllButEvents =
    kAllPropertyKinds & ~TPropertyKinds(TPropertyKind::pkEvent);

/// The value of a published property. Enumerations travel as their ordinal; an object
/// property as the address of its object (null when it has none).
using TPropertyValue = std::variant<float, int, std::string, TPersistent*>;

/// One published property: its name, kind and accessors on the owning object.
struct TPublishedProperty {
    std::string name;
    TPropertyKind kind;
    std::function<TPropertyValue(const TPersistent&)> read;
    std::function<void(TPersistent&, const TPropertyValue&)> write;
};

/// Implemented by objects that publish properties: lists them in declaration order, those
/// of the base class first. Objects without it publish nothing.
class TPublishedProperties {
  public:
    virtual ~TPublishedProperties() = default;
    virtual std::vector<TPublishedProperty> PublishedProperties() const = 0;
};

/// A published property of `Owner` with accessors `read`(const Owner&) and
/// `write`(Owner&, Stored), its value carried as `Stored`.
template <class Stored, class Owner, class Read, class Write>
TPublishedProperty PublishProperty(std::string name, TPropertyKind kind, Read read, Write write)
{
    return {std::move(name), kind,
            [read](const TPersistent& owner) {
                return TPropertyValue(Stored(read(static_cast<const Owner&>(owner))));
            },
            [write](TPersistent& owner, const TPropertyValue& value) {
                write(static_cast<Owner&>(owner), std::get<Stored>(value));
            }};
}

/// For every published property of `src` whose kind is in `kinds`, in declaration order:
/// an object property is copied by `Assign` between the two objects when both exist; any
/// other property is read from `src` and written into the property of `dst` with the same
/// name and kind. Properties that `dst` lacks are skipped.
void CopyPublishedProperties(const TPersistent& src, TPersistent& dst, TPropertyKinds kinds);
