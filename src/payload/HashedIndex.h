#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace payload
{
/** Item numbers by the hash of their key, open-addressed: the keys stay
    where they are and are read again to compare (`equals`), so that a
    sample library's tens of thousands of names are not held a second time.
    Eight bytes for each of at least 4/3 as many slots as items.
*/
class HashedIndex
{
public:
    /** Room for `count` items without growing. */
    void reserve (int items)
    {
        if ((size_t) items * 4 > slots.size() * 3)
            rehash (items);
    }

    /** The first item added under `hash` for which `equals` holds, or -1. */
    template <typename Equals>
    int find (juce::uint32 hash, Equals&& equals) const
    {
        if (slots.empty())
            return -1;

        for (auto s = hash & (slots.size() - 1);; s = (s + 1) & (slots.size() - 1))
        {
            const auto& slot = slots[s];

            if (slot.item < 0)
                return -1;

            if (slot.hash == hash && equals (slot.item))
                return slot.item;
        }
    }

    /** Adds `item` under `hash` unless an earlier item equals it: returns
        that one, or `item`. */
    template <typename Equals>
    int add (juce::uint32 hash, int item, Equals&& equals)
    {
        reserve (added + 1);

        for (auto s = hash & (slots.size() - 1);; s = (s + 1) & (slots.size() - 1))
        {
            auto& slot = slots[s];

            if (slot.item < 0)
            {
                slot = { hash, item };
                ++added;
                return item;
            }

            if (slot.hash == hash && equals (slot.item))
                return slot.item;
        }
    }

private:
    struct Slot
    {
        juce::uint32 hash = 0;
        int item = -1;
    };

    void rehash (int items)
    {
        size_t capacity = 16;

        while (capacity * 3 < (size_t) items * 4)
            capacity *= 2;

        std::vector<Slot> old (capacity);
        old.swap (slots);

        for (const auto& slot : old)
            if (slot.item >= 0)
                for (auto s = slot.hash & (capacity - 1);; s = (s + 1) & (capacity - 1))
                    if (slots[s].item < 0)
                    {
                        slots[s] = slot;
                        break;
                    }
    }

    std::vector<Slot> slots;
    int added = 0;
};
} // namespace payload
