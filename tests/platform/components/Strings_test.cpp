/*
 * Checks the pointer list and the string list built for the components: index checks, sorting,
 * text forms and change events. A string list keeps an object beside each string, and the two move
 * together. Sorting and the case setting work together: they decide the order, what counts as a
 * duplicate and what a search finds. The text forms, comma text and streams are different ways
 * into and out of the same lines.
 */
#include "platform/components/Strings.h"

#include "platform/components/List.h"
#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the lines out one by one through the public calls, so a failed comparison shows the whole
// list.
std::vector<std::string> Items(const TStrings& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i));
    return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(TList, IndexesAreChecked)
{
    int a = 1, b = 2, c = 3;
    TList list;
    list.Add(&a);
    list.Add(&c);
    list.Insert(1, &b);
    // An index equal to Count is allowed and appends. The list is now a, b, c, a.
    list.Insert(3, &a);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(1), &b);
    EXPECT_EQ(list.IndexOf(&c), 2);
    // Takes out the first match only and returns where it was; b, c, a are left, so the other a is
    // at 2.
    EXPECT_EQ(list.Remove(&a), 0);
    EXPECT_EQ(list.IndexOf(&a), 2);
    list.Delete(0);
    EXPECT_EQ(list[0], &c);
    EXPECT_EQ(list.Remove(&b), -1);
    try {
        // Two items are left, so 2 is the first bad index. FAIL catches the case where nothing is
        // thrown.
        list.Items(2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message, "List index out of bounds (2)");
    }
    EXPECT_THROW(list.Delete(-1), EListError);
    // Insert takes at most Count, which is 2 here.
    EXPECT_THROW(list.Insert(3, &a), EListError);
    EXPECT_THROW(list.SetItems(5, &a), EListError);
}

TEST(TStringList, SortedDuplicatesAndCase)
{
    TStringList list;
    list.Add("pear");
    list.Add("Apple");
    list.Add("banana");
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (V{"Apple", "banana", "pear"}));

    // Case-insensitive by default: "APPLE" is a duplicate and is ignored.
    EXPECT_EQ(list.Add("APPLE"), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Add("cherry"), 2);
    int index = -1;
    EXPECT_TRUE(list.Find("BANANA", index));
    EXPECT_EQ(index, 1);
    // When nothing is found, index is the place where the string would go: after "cherry" at 2 and
    // before "pear".
    EXPECT_FALSE(list.Find("coconut", index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);

    list.Duplicates = dupError;
    EXPECT_THROW(list.Add("pear"), EStringListError);
    list.Duplicates = dupAccept;
    list.Add("PEAR");
    EXPECT_EQ(list.Count(), 5);

    // Case-sensitive: upper case sorts first, "apple" is no longer a match.
    list.SetCaseSensitive(true);
    EXPECT_EQ(Items(list), (V{"Apple", "PEAR", "banana", "cherry", "pear"}));
    EXPECT_EQ(list.IndexOf("apple"), -1);
    EXPECT_TRUE(list.Find("pear", index));
    EXPECT_EQ(index, 4);

    // Order-breaking operations are refused on a sorted list.
    EXPECT_THROW(list.Insert(0, "zzz"), EStringListError);
    EXPECT_THROW(list.Exchange(0, 1), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "zzz"), EStringListError);
}

TEST(TStringList, UnsortedIgnoresDuplicateRulesAndSortsStably)
{
    TStringList list;
    list.Duplicates = dupError;
    // The objects number the strings in the order they were added, so it can be seen where each
    // one ends up.
    list.AddObject("b", reinterpret_cast<void*>(1));
    list.AddObject("B", reinterpret_cast<void*>(2));
    list.AddObject("a", reinterpret_cast<void*>(3));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf("B"), 0);
    // "b" and "B" are equal without case, so a stable sort keeps "b" first.
    list.Sort();
    EXPECT_EQ(Items(list), (V{"a", "b", "B"}));
    EXPECT_EQ(list.Objects(2), reinterpret_cast<void*>(2));
    // Puts the larger object first, 3, 2, 1, which gives "a", "B", "b". The objects are distinct,
    // so the missing case for equal ones does not arise.
    list.CustomSort([](TStringList& l, int x, int y) {
        return reinterpret_cast<intptr_t>(l.Objects(y)) < reinterpret_cast<intptr_t>(l.Objects(x)) ? -1 : 1;
    });
    EXPECT_EQ(Items(list), (V{"a", "B", "b"}));
    list.Exchange(0, 2);
    EXPECT_EQ(Items(list), (V{"b", "B", "a"}));
    EXPECT_EQ(list.Objects(0), reinterpret_cast<void*>(1));
    EXPECT_THROW(list.Strings(3), EStringListError);
    EXPECT_THROW(list.Objects(-1), EStringListError);
}

TEST(TStringList, TextSplitsEveryLineEnd)
{
    TStringList list;
    // Only CR followed by LF is one line end. In "e\n\rf" the LF and the CR each end a line, which
    // leaves an empty one between "e" and "f".
    list.SetText("a\r\nb\nc\rd\r\n\r\ne\n\rf");
    EXPECT_EQ(Items(list), (V{"a", "b", "c", "d", "", "e", "", "f"}));
    // The line end after the last line does not start another, so writing the text out and reading
    // it back keeps the count.
    list.SetText("one\r\ntwo\r\n");
    EXPECT_EQ(Items(list), (V{"one", "two"}));
    EXPECT_EQ(list.GetText(), "one\r\ntwo\r\n");
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetText(), "");
}

TEST(TStringList, CommaTextQuotingRoundTrips)
{
    struct Case {
        V items;
        std::string text;
    };
    // A list with one empty string is written as a pair of quotes, as it could not be told from an
    // empty list otherwise. Next to a comma an empty string needs no quotes. Quotes inside a
    // string are doubled.
    const Case cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"two words", "x"}, "\"two words\",x"},
        {{"say \"hi\"", "1,2"}, "\"say \"\"hi\"\"\",\"1,2\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{"a", ""}, "a,"},
        {{"tab\there"}, "\"tab\there\""},
        {{"房间", "宋体 字"}, "房间,\"宋体 字\""},
        {{"a b\xC0", "c"}, "\"a b\xC0\",c"}, // a stray lead byte does not hide the quote
        {{}, ""},
    };
    for (const Case& c : cases) {
        TStringList list;
        for (const std::string& s : c.items)
            list.Add(s);
        EXPECT_EQ(list.GetCommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(Items(back), c.items) << c.text;
    }
    // Unquoted blanks split; blanks around commas are dropped; an unclosed
    // quote takes the rest.
    TStringList list;
    // The blank between a and b splits them, the blanks round the commas go, and the comma in
    // "d,e" stays because the quote is still open.
    list.SetCommaText("  a b , c ,\"d,e");
    EXPECT_EQ(Items(list), (V{"a", "b", "c", "d,e"}));
}

TEST(TStringList, NamesAndValues)
{
    TStringList list;
    list.SetText("Host=example\r\nport=80\r\nnoequals\r\nempty=\r\nk=v=w");
    EXPECT_EQ(list.Values("HOST"), "example");
    // The name ends at the first equals sign; later ones belong to the value.
    EXPECT_EQ(list.Values("k"), "v=w");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.Names(1), "port");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.ValueFromIndex(4), "v=w");
    EXPECT_EQ(list.IndexOfName("empty"), 3);
    EXPECT_EQ(list.IndexOfName("noequals"), -1);

    // The line is found without regard to case but written anew, so it takes the spelling of the
    // name given here.
    list.SetValues("Port", "8080");
    EXPECT_EQ(list.Strings(1), "Port=8080");
    list.SetValues("new", "1");
    EXPECT_EQ(list.Strings(list.Count() - 1), "new=1");
    // Setting an empty value removes the line, although a line such as "empty=" can come in
    // through SetText.
    list.SetValues("host", "");
    EXPECT_EQ(list.IndexOfName("Host"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.Values("PORT"), "");
}

TEST(TStringList, ChangeEventsAndUpdates)
{
    TStringList list;
    int changing = 0, changed = 0;
    list.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changing;
    };
    list.OnChange = [&](TObject*) { ++changed; };
    list.Add("a");
    list.Delete(0);
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // Nested updates count as one: the inner EndUpdate reports nothing, and the outer one brings a
    // single change for both lines.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("x");
    list.Add("y");
    list.EndUpdate();
    EXPECT_EQ(changed, 2);
    list.EndUpdate();
    EXPECT_EQ(changing, 3);
    EXPECT_EQ(changed, 3);
    list.SetText("1\n2\n3");
    // Setting three lines at once is also reported as one change.
    EXPECT_EQ(changed, 4);
}

TEST(TStringList, StreamsFromThePosition)
{
    TMemoryStream stream;
    const std::string bytes = "HEADa\r\nb\nc";
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    // Skips the four bytes of "HEAD"; loading starts at the position and not at the start of the
    // stream.
    stream.SetPosition(4);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(Items(list), (V{"a", "b", "c"}));

    TStringStream out;
    list.SaveToStream(out);
    EXPECT_EQ(out.DataString(), "a\r\nb\r\nc\r\n");

    TStringList copy;
    copy.Assign(list);
    // Adding a list to itself has to stop after the three lines it had at the start; a loop that
    // kept asking for the growing Count would not end.
    copy.AddStrings(copy);
    EXPECT_EQ(Items(copy), (V{"a", "b", "c", "a", "b", "c"}));
}
