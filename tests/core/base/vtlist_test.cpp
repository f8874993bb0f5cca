/*
 * Holds the linked list and the vector-backed list to one shared set of expectations, then tests
 * where they part: work at the front, sorting and stepping by index. Fill, Forward and Backward go
 * through the common base TVtList, so either kind can be loaded and its whole content compared
 * with a plain vector. A refused call is judged by its false result, and often also by the content
 * left behind.
 */
#include "core/base/vtlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TS50 {
namespace {

template <typename T>
std::vector<T> Forward(const TVtList<T>& list) {
    std::vector<T> out;
    for (auto it = list.Begin(); it != list.End(); ++it) out.push_back(*it);
    return out;
}

template <typename T>
std::vector<T> Backward(const TVtList<T>& list) {
    std::vector<T> out;
    for (auto it = list.RBegin(); it != list.REnd(); ++it) out.push_back(*it);
    return out;
}

// Appends in the order given. ASSERT_TRUE needs a void function and returns from Fill alone: after
// a refused value the calling test still goes on, with a shorter list.
template <typename T>
void Fill(TVtList<T>& list, std::initializer_list<T> values) {
    for (const T& value : values) ASSERT_TRUE(list.PushBack(value));
}

using Ints = std::vector<int>;

// Behaviour both kinds share.
template <typename List>
class VtListBothKinds : public ::testing::Test {
protected:
    List list;
};
using ListKinds = ::testing::Types<TVtLinkList<int>, TVtVectorList<int>>;
// Each TYPED_TEST runs once per type in ListKinds, so an expectation belongs there only if both
// kinds meet it.
TYPED_TEST_SUITE(VtListBothKinds, ListKinds);

TYPED_TEST(VtListBothKinds, EmptyListHasNoElementsAndPopsHarmlessly) {
    EXPECT_TRUE(this->list.IsEmpty());
    EXPECT_EQ(this->list.Size(), 0u);
    EXPECT_TRUE(this->list.Begin() == this->list.End());
    EXPECT_TRUE(this->list.RBegin() == this->list.REnd());
    EXPECT_TRUE(this->list.PopBack());
    EXPECT_TRUE(this->list.IsEmpty());
}

TYPED_TEST(VtListBothKinds, WalksBothWaysFromEitherEnd) {
    Fill<int>(this->list, {1, 2, 3});
    EXPECT_EQ(this->list.Size(), 3u);
    EXPECT_EQ(Forward<int>(this->list), (Ints{1, 2, 3}));
    EXPECT_EQ(Backward<int>(this->list), (Ints{3, 2, 1}));

    Ints down;
    for (auto it = this->list.End(); it != this->list.Begin();) down.push_back(*--it);
    EXPECT_EQ(down, (Ints{3, 2, 1}));
    // Stepping a reverse iterator back from REnd reaches the first element.
    auto rend = this->list.REnd();
    EXPECT_EQ(*--rend, 1);
    EXPECT_EQ(this->list.Front(), 1);
    EXPECT_EQ(this->list.Back(), 3);
}

TYPED_TEST(VtListBothKinds, InsertsBeforeThePosition) {
    Fill<int>(this->list, {2, 4});
    // Insert at End gives 2, 4, 5 and Insert at Begin 1, 2, 4, 5, so the third position is 4. It
    // is looked up after these two inserts and does not rely on an iterator outliving a change.
    EXPECT_TRUE(this->list.Insert(this->list.End(), 5));
    EXPECT_TRUE(this->list.Insert(this->list.Begin(), 1));
    auto third = this->list.Begin();
    ++third;
    ++third;
    EXPECT_TRUE(this->list.Insert(third, 3));
    EXPECT_EQ(Forward<int>(this->list), (Ints{1, 2, 3, 4, 5}));
}

TYPED_TEST(VtListBothKinds, RefusesPositionsOfOtherListsReverseIteratorsAndTheEnd) {
    Fill<int>(this->list, {1, 2});
    TypeParam other;
    other.PushBack(9);
    EXPECT_FALSE(this->list.Insert(other.Begin(), 7));
    EXPECT_FALSE(this->list.Insert(this->list.RBegin(), 7));
    // Erase moves the iterator it is given, so it gets a named one, not the temporary from Begin.
    auto foreign = other.Begin();
    EXPECT_FALSE(this->list.Erase(foreign));
    auto end = this->list.End();
    EXPECT_FALSE(this->list.Erase(end));
    EXPECT_FALSE(this->list.Begin() == other.Begin());
    EXPECT_EQ(Forward<int>(this->list), (Ints{1, 2}));
}

TYPED_TEST(VtListBothKinds, EraseWhileWalkingLeavesTheIteratorOnTheNextElement) {
    Fill<int>(this->list, {1, 2, 3, 4});
    // Erase leaves the iterator on the element after the removed one, so only the else branch
    // advances. Erasing 2 leaves it on 3, which a further step would skip; erasing 4 leaves it at
    // End and ends the loop.
    for (auto it = this->list.Begin(); it != this->list.End();) {
        if (*it % 2 == 0)
            ASSERT_TRUE(this->list.Erase(it));
        else
            ++it;
    }
    EXPECT_EQ(Forward<int>(this->list), (Ints{1, 3}));
    EXPECT_TRUE(this->list.Clear());
    EXPECT_TRUE(this->list.IsEmpty());
}

TYPED_TEST(VtListBothKinds, IteratorHandlesAreIndependentCopies) {
    Fill<int>(this->list, {1, 2, 3});
    auto it = this->list.Begin();
    auto old = it++;
    auto copy = it;
    ++it;
    EXPECT_EQ(*old, 1);
    EXPECT_EQ(*copy, 2);
    EXPECT_EQ(*it, 3);
    copy = old;
    EXPECT_TRUE(copy == old);
    *copy = 10;
    EXPECT_EQ(this->list.Front(), 10);
    EXPECT_TRUE(typename TypeParam::TIterator() == typename TypeParam::TIterator());
    EXPECT_FALSE(typename TypeParam::TIterator() == it);
}

TYPED_TEST(VtListBothKinds, BackOfASingleElementIsFront) {
    this->list.PushBack(7);
    EXPECT_EQ(&this->list.Back(), &this->list.Front());
}

TYPED_TEST(VtListBothKinds, AppendTakesEveryKindAndItself) {
    Fill<int>(this->list, {1, 2});
    TVtVectorList<int> array;
    Fill<int>(array, {3, 4, 5});
    EXPECT_TRUE(this->list.Append(array));
    EXPECT_EQ(Forward<int>(this->list), (Ints{1, 2, 3, 4, 5}));
    TVtLinkList<int> linked;
    Fill<int>(linked, {6});
    EXPECT_TRUE(this->list.Append(linked));
    EXPECT_EQ(this->list.Size(), 6u);

    TypeParam twice;
    Fill<int>(twice, {1, 2});
    // The source grows while it is being appended. Only the two original elements may be added; a
    // walk towards the moving end would never finish.
    EXPECT_TRUE(twice.Append(twice));
    EXPECT_EQ(Forward<int>(twice), (Ints{1, 2, 1, 2}));
}

// One sequence of calls for each kind. Linked: 3, 1, 2 gains 0 in front, loses 0 and 3, gains 1 to
// make 1, 2, 1, then drops it and sorts to 1, 2. Array: the front calls and Sort return false and
// change nothing, so only the push and pop at the back show.
TEST(VtList, KindsDifferInWhatTheyRefuse) {
    struct Case {
        const char* name;
        std::unique_ptr<TVtList<int>> list;
        int kind;
        bool refusesNone;
        Ints afterPops;
        Ints afterSort;
    };
    Case cases[] = {
        {"linked", std::make_unique<TVtLinkList<int>>(), 0, true, Ints{1, 2, 1}, Ints{1, 2}},
        {"array", std::make_unique<TVtVectorList<int>>(), 1, false, Ints{3, 1, 2, 1}, Ints{3, 1, 2}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill<int>(*c.list, {3, 1, 2});
        EXPECT_EQ(c.list->GetKind(), c.kind);
        EXPECT_EQ(c.list->PushFront(0), c.refusesNone);
        EXPECT_EQ(c.list->PopFront(), c.refusesNone);
        EXPECT_EQ(c.list->PopFront(), c.refusesNone);
        EXPECT_EQ(c.list->PushBack(1), true);
        EXPECT_EQ(Forward<int>(*c.list), c.afterPops);
        EXPECT_EQ(c.list->PopBack(), true);
        EXPECT_EQ(c.list->Sort(), c.refusesNone);
        EXPECT_EQ(Forward<int>(*c.list), c.afterSort);
    }
    // The refusal goes with the kind, not the content: with nothing to remove, the array still
    // answers false and the linked list true.
    TVtVectorList<int> empty;
    EXPECT_FALSE(empty.PopFront());
    TVtLinkList<int> emptyLinked;
    EXPECT_TRUE(emptyLinked.PopFront());
}

// An element ordered by key only, counting its copies.
struct Keyed {
    int key;
    char tag;
    // Raised by the copy constructor only. Assignment is not counted, but a sort that assigned
    // values between nodes would fail the later check that first is still on 'a'.
    static int copies;
    Keyed(int k, char t) : key(k), tag(t) {}
    Keyed(const Keyed& other) : key(other.key), tag(other.tag) { ++copies; }
    Keyed& operator=(const Keyed& other) = default;
    bool operator<(const Keyed& other) const { return key < other.key; }
};
int Keyed::copies = 0;

TEST(VtLinkList, SortIsStableAndRelinksNodesWithoutCopying) {
    TVtLinkList<Keyed> list;
    // By key this sorts to 0d, 1b, 2a, 2c. The two elements with key 2 must keep their order,
    // hence "dbac".
    for (Keyed k : {Keyed{2, 'a'}, Keyed{1, 'b'}, Keyed{2, 'c'}, Keyed{0, 'd'}}) list.PushBack(k);
    auto first = list.Begin();  // on 'a'
    const int copiesBefore = Keyed::copies;

    EXPECT_TRUE(list.Sort());
    EXPECT_EQ(Keyed::copies, copiesBefore);
    std::string order;
    for (auto it = list.Begin(); it != list.End(); ++it) order += it->tag;
    EXPECT_EQ(order, "dbac");
    EXPECT_EQ(first->tag, 'a');  // the node moved, the position followed it
}

TEST(VtLinkList, SortsPointersByAddressAndSharedReferencesByOwner) {
    int cells[3] = {};
    TVtLinkList<int*> pointers;
    Fill<int*>(pointers, {&cells[2], &cells[0], &cells[1]});
    pointers.Sort();
    EXPECT_EQ(Forward<int*>(pointers), (std::vector<int*>{&cells[0], &cells[1], &cells[2]}));

    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    std::shared_ptr<int> alias(b, &cells[0]);  // same owner as b, different address
    TVtLinkList<std::shared_ptr<int>> shared;
    Fill<std::shared_ptr<int>>(shared, {b, a, alias});
    shared.Sort();
    auto sorted = Forward<std::shared_ptr<int>>(shared);
    // owner_before follows the control blocks, whose order is not known beforehand, so the
    // expected result is chosen at run time.
    const bool aFirst = a.owner_before(b);
    // Equal owners stay together in their earlier order.
    EXPECT_EQ(sorted, aFirst ? (std::vector<std::shared_ptr<int>>{a, b, alias})
                             : (std::vector<std::shared_ptr<int>>{b, alias, a}));
}

TEST(VtList, OwnsItsElementsAndLinkedCopiesAreIndependent) {
    auto item = std::make_shared<int>(5);
    {
        TVtLinkList<std::shared_ptr<int>> linked;
        TVtVectorList<std::shared_ptr<int>> array;
        linked.PushBack(item);
        array.PushBack(item);
        // One reference is held by item and one by each list. The copied list makes it 4, clearing
        // that copy 3, the erase from the array 2, and the end of the scope 1.
        EXPECT_EQ(item.use_count(), 3);
        {
            TVtLinkList<std::shared_ptr<int>> copy(linked);
            EXPECT_EQ(item.use_count(), 4);
            copy.Clear();
            EXPECT_EQ(linked.Size(), 1u);
        }
        auto it = array.Begin();
        array.Erase(it);
        EXPECT_EQ(item.use_count(), 2);
    }
    EXPECT_EQ(item.use_count(), 1);
}

TEST(VtVectorList, RandomAccessAdvancesByIndexWithinRange) {
    TVtVectorList<int> list;
    Fill<int>(list, {10, 20, 30});
    auto it = list.BeginRandomAccess();
    // From index 0 this lands on 30. The later += 5 would reach index 7 of three elements and
    // stops at End instead.
    it += 2;
    EXPECT_EQ(*it, 30);
    it += 5;
    EXPECT_TRUE(it == list.End());
    EXPECT_TRUE(list.BeginRandomAccess() == list.Begin());
}

}  // namespace
}  // namespace TS50
