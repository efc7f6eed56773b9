// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterContainers.h"

#include <algorithm>
#include <cstdio>

// Works for any element type; for example, with steps 4, 16 and limit 64 the sequence from 0 runs
// 4, 8, 12, 28, 44, 60, 76, 95, because 76 is above 64 and gains 76 / 4 = 19.
int GrownCapacity(int capacity, int smallStep, int mediumStep, int mediumLimit)
{
    if (capacity < 9)
        return capacity + smallStep;
    if (capacity <= mediumLimit)
        return capacity + mediumStep;
    return capacity + capacity / 4;
}

// --- TPointerMap ---

int TPointerMap::BucketOf(TKey key)
{
    // Drops the low byte and keeps the next one, so key 0x12345 lands in bucket 0x23.
    return int((reinterpret_cast<std::uintptr_t>(key) >> 8) & 255);
}

TPointerMap::TData* TPointerMap::Add(TKey key, TData data, bool& newItem)
{
    int bucket = 0;
    int index = 0;
    // Find sets the bucket even when the key is absent, so the lookup and the insert always use
    // the same bucket.
    newItem = !Find(key, bucket, index);
    std::vector<Entry>& entries = buckets_[bucket];
    if (newItem) {
        // Reserving here makes the bucket grow by GrownCapacity's steps (4 up to 8 entries, then
        // 16 up to 64) rather than by the vector's own policy.
        if (entries.size() == entries.capacity())
            entries.reserve(std::size_t(GrownCapacity(int(entries.capacity()), 4, 16, 64)));
        entries.push_back({key, data});
        index = int(entries.size()) - 1;
        ++count_;
    }
    // For an existing key the stored data is left alone and `data` is ignored.
    return &entries[std::size_t(index)].data;
}

bool TPointerMap::Find(TKey key, int& bucket, int& index) const
{
    bucket = BucketOf(key);
    const std::vector<Entry>& entries = buckets_[bucket];
    // Linear scan of one bucket; the first matching key wins, and Add never stores a key twice.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key) {
            index = int(i);
            return true;
        }
    }
    return false;
}

TPointerMap::TData TPointerMap::Remove(TKey key)
{
    int bucket = 0;
    int index = 0;
    // An absent key and a present key with null data both give null.
    return Find(key, bucket, index) ? Delete(bucket, index) : nullptr;
}

TPointerMap::TData TPointerMap::Delete(int bucket, int index)
{
    std::vector<Entry>& entries = buckets_[bucket];
    TData data = entries[std::size_t(index)].data;
    // With count_ already 0, which Clear arranges, the entry stays in place and only its data is
    // handed to an override.
    if (count_ > 0) {
        entries.erase(entries.begin() + index);
        if (entries.empty())
            entries.shrink_to_fit();
        --count_;
    }
    return data;
}

void TPointerMap::Clear()
{
    count_ = 0;
    for (int bucket = 0; bucket < kBucketCount; ++bucket) {
        for (int index = int(buckets_[bucket].size()) - 1; index >= 0; --index)
            Delete(bucket, index);
        // Assigning an empty vector releases the storage of entries that Delete left in place.
        buckets_[bucket] = {};
    }
}

TPointerMap::TData TPointerMap::Data(TKey key) const
{
    int bucket = 0;
    int index = 0;
    if (!Find(key, bucket, index)) {
        char message[64];
        std::snprintf(message, sizeof message, "Item not found ($0%llX)",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(key)));
        throw EListError(message);
    }
    return buckets_[bucket][std::size_t(index)].data;
}

void TPointerMap::SetData(TKey key, TData data)
{
    // Add returns the slot for both new and existing keys, so one write covers both cases.
    bool newItem = false;
    *Add(key, newItem) = data;
}

// --- TPointerMapIterator ---

bool TPointerMapIterator::Next()
{
    // A bucket is walked from its last index down to 0 before the next non-empty bucket is
    // searched.
    if (index_ > 0) {
        --index_;
    } else {
        int bucket = bucket_ + 1;
        while (bucket < TPointerMap::kBucketCount && map_.buckets_[bucket].empty())
            ++bucket;
        if (bucket >= TPointerMap::kBucketCount) {
            // Parking at kBucketCount keeps later calls returning false, since the search then
            // starts past the last bucket.
            bucket_ = TPointerMap::kBucketCount;
            return false;
        }
        bucket_ = bucket;
        index_ = int(map_.buckets_[bucket].size()) - 1;
    }
    const auto& entry = map_.buckets_[bucket_][std::size_t(index_)];
    item_ = entry.key;
    data_ = entry.data;
    return true;
}

// --- TRectList ---

int TRectList::Add(const TRect& rect)
{
    // Capacity 0 grows to 8, 8 to 16, 16 to 48, and 160 to 200.
    if (count_ == Capacity())
        SetCapacity(GrownCapacity(Capacity(), 8, 32, 128));
    list_[std::size_t(count_)] = rect;
    return count_++;
}

void TRectList::Delete(int index)
{
    if (index < 0 || index >= count_)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Overlapping copy to a lower address, so std::copy moves each rectangle before it is
    // overwritten; capacity does not change.
    std::copy(list_.begin() + index + 1, list_.begin() + count_, list_.begin() + index);
    --count_;
}

void TRectList::Clear()
{
    count_ = 0;
    // The capacity comes with its storage, so the next Add writes into real memory.
    list_.assign(10, TRect{});
}

TRect* TRectList::Item(int index)
{
    return index >= 0 && index < count_ ? &list_[std::size_t(index)] : nullptr;
}

const TRect* TRectList::Item(int index) const
{
    return index >= 0 && index < count_ ? &list_[std::size_t(index)] : nullptr;
}

void TRectList::SetCount(int count)
{
    count = std::max(count, 0);
    if (count > Capacity())
        SetCapacity(count);
    if (count > count_)
        std::fill(list_.begin() + count_, list_.begin() + count, TRect{});
    count_ = count;
}

void TRectList::SetCapacity(int capacity)
{
    // Resizing to at least count_ keeps every held rectangle.
    list_.resize(std::size_t(std::max(capacity, count_)));
}

// --- Published properties ---

namespace {

std::vector<TPublishedProperty> PublishedPropertiesOf(const TPersistent& object)
{
    const auto* published = dynamic_cast<const TPublishedProperties*>(&object);
    // Objects that do not implement TPublishedProperties contribute an empty list.
    return published != nullptr ? published->PublishedProperties()
                                : std::vector<TPublishedProperty>{};
}

const TPublishedProperty* FindProperty(const std::vector<TPublishedProperty>& properties,
                                       const TPublishedProperty& like)
{
    for (const TPublishedProperty& property : properties)
        if (property.name == like.name && property.kind == like.kind)
            return &property;
    return nullptr;
}

} // namespace

void CopyPublishedProperties(const TPersistent& src, TPersistent& dst, TPropertyKinds kinds)
{
    // The destination list is read once and kept alive for the whole loop, because `target` points
    // into it.
    const std::vector<TPublishedProperty> dstProperties = PublishedPropertiesOf(dst);
    for (const TPublishedProperty& property : PublishedPropertiesOf(src)) {
        // For example, kinds kAllButEvents (31) against pkEvent (32) gives 0, so events are
        // skipped.
        if ((kinds & TPropertyKinds(property.kind)) == 0)
            continue;
        const TPublishedProperty* target = FindProperty(dstProperties, property);
        if (target == nullptr)
            continue;
        const TPropertyValue value = property.read(src);
        if (property.kind == TPropertyKind::pkObject) {
            TPersistent* from = std::get<TPersistent*>(value);
            // Read after the earlier properties were written: a class name set before may
            // have replaced the target's object.
            TPersistent* to = std::get<TPersistent*>(target->read(dst));
            // With a null object on either side, nothing is copied and no error is raised.
            if (from != nullptr && to != nullptr)
                to->Assign(from);
        } else {
            target->write(dst, value);
        }
    }
}
