/*
 * Feeds short pieces of COLLADA text to the reader and checks the plain values it takes from them:
 * texture folder, unit scale, parameter widths, reference ids and the arrays behind source
 * elements. The source tests first have a source read, then look its record up by reference, and
 * last fetch values by element and component. SourceRead does the first two steps for float
 * sources; the name and int tests do them by hand. Much of the weight lies on damaged input, where
 * a lookup must give zero or an empty string and the log must say what was wrong.
 */
#include "core/model/daereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/model/daetestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// One call of Read: the file's base name, the texture folder handed in, and the folder the reader
// must answer.
struct FolderCase {
    const char* baseName;
    const char* given;
    const char* folder;
};

TEST(ColladaReader, LooksForTexturesInTheGivenFolderOrBesideTheFile) {
    const DaeDocument document("");
    // With no folder given, the directory of the base name is kept and textures is put below it,
    // so models/crate gives models/textures and crate, which has no directory, gives plain
    // textures. A given folder replaces both parts and loses its trailing slash.
    for (const FolderCase& c : {FolderCase{"models/crate", "", "models/textures"}, FolderCase{"crate", "", "textures"},
                                FolderCase{"models/crate", "art/maps/", "art/maps"}}) {
        EXPECT_EQ(document.Read(c.baseName, c.given)->GetTextureFolder(), c.folder) << c.baseName << " " << c.given;
    }
}

TEST(ColladaReader, TakesTheUnitFromTheAssetElement) {
    EXPECT_FLOAT_EQ(DaeDocument("<asset><unit meter='0.01'/></asset>").Read()->GetUnitScale(), 0.01f);
    // A meter that is no number, a unit without one and a document without an asset element all
    // fall back to 1, which leaves lengths as the file has them; a fallback of 0 would shrink a
    // model to a point.
    EXPECT_FLOAT_EQ(DaeDocument("<asset><unit meter='inch'/></asset>").Read()->GetUnitScale(), 1.0f);
    EXPECT_FLOAT_EQ(DaeDocument("<asset><unit/></asset>").Read()->GetUnitScale(), 1.0f);
    EXPECT_FLOAT_EQ(DaeDocument("").Read()->GetUnitScale(), 1.0f);
}

TEST(ColladaReader, ParamWidthFollowsTheParameterType) {
    // The width is the number after the type name, or the product of two joined by x, whatever the
    // case of the letters: float3x4 gives 3 * 4 = 12. A type without digits, known or not, counts
    // as one value.
    const std::vector<std::pair<const char*, int>> widths = {
        {"float", 1}, {"float3", 3}, {"FLOAT4x4", 16}, {"float3x4", 12}, {"int2x2", 4},
        {"bool4", 4}, {"float7", 7}, {"name", 1},      {"IDREF", 1},     {"whatever", 1}};
    for (const auto& [type, width] : widths) EXPECT_EQ(ParamWidth(type), width) << type;
}

TEST(ColladaReader, AReferenceDropsItsFirstCharacter) {
    EXPECT_EQ(ColladaReferenceId("#hip"), "hip");
    // The first character goes whether or not it is a '#', so a reference written without one
    // loses a letter of its id. Null and empty input both give an empty id.
    EXPECT_EQ(ColladaReferenceId("hip"), "ip");
    EXPECT_EQ(ColladaReferenceId(""), "");
    EXPECT_EQ(ColladaReferenceId(nullptr), "");
}

// Reads the one source of the document and answers its float record.
struct SourceRead {
    explicit SourceRead(const std::string& source) : document(source), reader(document.Read()) {
        // The lookup follows even when ReadSource fails, because a damaged array can still leave a
        // record to read from; read and floats therefore have to be checked separately.
        read = reader->ReadSource(document.Find("source"));
        const TiXmlElement input = Input(("#" + std::string(document.Find("source").Attribute("id"))).c_str());
        floats = reader->FindFloatSource(input);
    }
    // Every component of every element the accessor claims, element by element.
    std::vector<float> Values(int elements, int components) const {
        // Dereferences floats, so a test must assert that it is set before calling this. Asking
        // for more elements than the array holds is allowed and yields zeros.
        std::vector<float> values;
        for (int e = 0; e < elements; ++e)
            for (int c = 0; c < components; ++c) values.push_back(GetSourceValue(*floats, e, c));
        return values;
    }

    // Must stay declared before reader: members are initialised in the order of declaration, and
    // reader is made from document.
    DaeDocument document;
    std::unique_ptr<TColladaReader> reader;
    bool read = false;
    // Not owned here. It stays null when the source left no float record, as happens without an
    // accessor or with one that names a missing array.
    const TDaeSource<float>* floats = nullptr;
};

TEST(ColladaSource, AnAccessorReadsItsNamedParametersWithItsStride) {
    // The offset of 1 skips the 9, and the stride of 3 splits the rest into elements (1 2 3) and
    // (4 5 6). The unnamed parameter still takes up its place, so the named ones sit at 0 and 2
    // within an element and give 1, 3, 4, 6.
    const SourceRead s(
        "<source id='pos'><float_array id='pos-array' count='7'>9 1 2 3 4 5 6</float_array>"
        "<technique_common><accessor source='#pos-array' count='2' offset='1' stride='3'>"
        "<param name='X' type='float'/><param type='float'/><param name='Z' type='float'/>"
        "</accessor></technique_common></source>");
    ASSERT_TRUE(s.read);
    ASSERT_TRUE(s.floats);
    EXPECT_EQ(s.floats->components, (std::vector<std::int32_t>{0, 2})) << "the unnamed parameter is passed over";
    EXPECT_EQ(s.Values(2, 2), (std::vector<float>{1, 3, 4, 6}));
}

TEST(ColladaSource, AMatrixParameterGivesSixteenComponents) {
    std::string numbers;
    // Writes 0 to 31 with tabs between the numbers and a line break after each fourth, so that a
    // value equals its index in the array.
    for (int i = 0; i < 32; ++i) numbers += std::to_string(i) + (i % 4 == 3 ? "\n" : "\t");
    const SourceRead s("<source id='keys'><float_array id='keys-array' count='32'>" + numbers +
                       "</float_array><technique_common><accessor source='#keys-array' count='2' stride='16'>"
                       "<param name='TRANSFORM' type='float4x4'/></accessor></technique_common></source>");
    ASSERT_TRUE(s.read) << "numbers may be separated by any white space";
    ASSERT_TRUE(s.floats);
    EXPECT_EQ(s.floats->components.size(), 16u);
    // Element 1 starts at 1 * 16, and component 3 of it is number 19.
    EXPECT_EQ(GetSourceValue(*s.floats, 1, 3), 19.0f);
}

TEST(ColladaSource, AnAccessorNamingItsOwnSourceReadsTheLastArray) {
    // The accessor names the id of the source, t, while the array is called other; the array has
    // to be found all the same. The missing stride counts as 1, so the two elements are 0.5 and
    // 1.5.
    const SourceRead s(
        "<source id='t'><float_array id='other' count='2'>0.5 1.5</float_array>"
        "<technique_common><accessor source='#t' count='2'><param name='TIME' type='float'/></accessor>"
        "</technique_common></source>");
    ASSERT_TRUE(s.read);
    ASSERT_TRUE(s.floats);
    EXPECT_EQ(s.Values(2, 1), (std::vector<float>{0.5f, 1.5f}));
}

TEST(ColladaSource, NamesAndIntsAreReadByWords) {
    // The names are parted by a line break with a space and by two spaces, and the first has a
    // space before it: runs of white space must not produce empty names. The last name checks that
    // long words are not cut.
    const DaeDocument document(
        "<source id='joints'><Name_array id='joints-array' count='3'> Hip\n Knee  Foot_with_a_name_longer_than_35_"
        "characters</Name_array><technique_common><accessor source='#joints-array' count='3'>"
        "<param name='JOINT' type='name'/></accessor></technique_common></source>"
        "<source id='counts'><int_array id='counts-array' count='3'>1  2 3</int_array><technique_common>"
        "<accessor source='#counts-array' count='3'><param name='N' type='int'/></accessor></technique_common>"
        "</source>");
    const auto reader = document.Read();
    for (const TiXmlElement* source = document.Root().FirstChildElement("source"); source;
         source = source->NextSiblingElement("source"))
        EXPECT_TRUE(reader->ReadSource(*source));
    const TDaeSource<TString>* names = reader->FindNameSource(Input("#joints"));
    ASSERT_TRUE(names);
    EXPECT_EQ(GetSourceValue(*names, 1, 0), "Knee");
    EXPECT_EQ(GetSourceValue(*names, 2, 0), "Foot_with_a_name_longer_than_35_characters");
    // This lookup takes the bare id, unlike the name and float lookups, which take an input
    // element holding a reference.
    const TDaeSource<std::int32_t>* ints = reader->FindIntSource("counts");
    ASSERT_TRUE(ints);
    ASSERT_TRUE(ints->array);
    EXPECT_EQ(*ints->array, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_FALSE(reader->FindFloatSource(Input("#joints"))) << "a name source is no float source";
}

TEST(ColladaSource, AReferenceToNothingFailsTheSourceWithALogLine) {
    // Made before the source is read, since the reading and its log lines happen in the
    // constructor of SourceRead.
    TestLog log;
    const SourceRead s(
        "<source id='pos'><float_array id='pos-array' count='1'>1</float_array>"
        "<technique_common><accessor source='#missing' count='1'><param name='X' type='float'/></accessor>"
        "</technique_common></source>");
    EXPECT_FALSE(s.read);
    EXPECT_FALSE(s.floats);
    EXPECT_EQ(log.Count("the accessor of source pos names array 'missing', which does not exist"), 1);
    // An unknown reference and an empty one both give null, so a caller has to test the pointer
    // before using it.
    EXPECT_FALSE(s.reader->FindFloatSource(Input("#nothing")));
    EXPECT_FALSE(s.reader->FindFloatSource(Input("")));
}

// The two kinds of damage end differently: an array that disagrees with its own count fails the
// source, whereas an accessor claiming too much is logged and the source still counts as read. In
// both cases the values that exist stay readable.
struct DamagedArrayCase {
    const char* label;
    const char* array;     // the float_array element
    const char* accessor;  // the accessor's count, offset and stride attributes
    bool read;             // the source still reads
    const char* logged;
    std::vector<float> values;  // the first three elements of component 0
};

// Counts, offsets and strides come from the file: none of them may make the reader read outside the array or
// size storage by what the file only claims.
TEST(ColladaSource, DamagedArraysAndAccessorsReadAsZeroPastTheirValues) {
    // An index is offset + element * stride, checked against the array and not against the
    // accessor's count. With offset -1 the indices are -1, 0, 1 and give 0, 1, 2, although the
    // count is 2. With stride 2 over four values they are 0, 2, 4 and give 1, 3, 0. Parsing stops
    // at the first word that is no number, so "1 x 3" holds one value.
    const std::vector<DamagedArrayCase> cases = {
        {"array shorter than its count",
         "<float_array id='a' count='6'>1 2 3</float_array>",
         "count='3'",
         false,
         "float_array a holds 3 values but its count says 6",
         {1, 2, 3}},
        {"count far beyond the text",
         "<float_array id='a' count='2000000000'>1 2</float_array>",
         "count='3'",
         false,
         "float_array a holds 2 values but its count says 2000000000",
         {1, 2, 0}},
        {"negative count",
         "<float_array id='a' count='-1'>1 2</float_array>",
         "count='2'",
         false,
         "float_array a holds 0 values but its count says -1",
         {0, 0, 0}},
        {"not a number",
         "<float_array id='a' count='3'>1 x 3</float_array>",
         "count='3'",
         false,
         "float_array a holds 1 values but its count says 3",
         {1, 0, 0}},
        {"accessor past its array",
         "<float_array id='a' count='4'>1 2 3 4</float_array>",
         "count='3' stride='2'",
         true,
         "source s claims 3 elements (offset 0, stride 2) but its array of 4 values holds only 2",
         {1, 3, 0}},
        {"huge accessor count",
         "<float_array id='a' count='2'>1 2</float_array>",
         "count='2147483647'",
         true,
         "source s claims 2147483647 elements",
         {1, 2, 0}},
        {"offset past its array",
         "<float_array id='a' count='2'>1 2</float_array>",
         "count='1' offset='5'",
         true,
         "source s claims 1 elements (offset 5, stride 1)",
         {0, 0, 0}},
        {"negative offset",
         "<float_array id='a' count='2'>1 2</float_array>",
         "count='2' offset='-1'",
         true,
         "source s claims 2 elements (offset -1, stride 1)",
         {0, 1, 2}},
        {"negative stride",
         "<float_array id='a' count='2'>1 2</float_array>",
         "count='2' stride='-1'",
         true,
         "source s claims 2 elements (offset 0, stride -1)",
         {1, 0, 0}},
    };
    for (const DamagedArrayCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestLog log;
        const SourceRead s(std::string("<source id='s'>") + c.array + "<technique_common><accessor source='#a' " +
                           c.accessor + "><param name='X' type='float'/></accessor></technique_common></source>");
        EXPECT_EQ(s.read, c.read);
        ASSERT_TRUE(s.floats);
        EXPECT_EQ(s.Values(3, 1), c.values);
        EXPECT_EQ(GetSourceValue(*s.floats, 1000000, 0), 0.0f);
        EXPECT_EQ(GetSourceValue(*s.floats, 0, 1), 0.0f) << "a component the accessor does not name";
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
}

TEST(ColladaSource, ANameArrayShorterThanItsCountFails) {
    // One array has fewer names than it claims, the other has no text at all. Both fail the source
    // but leave a name record, from which a lookup past the end gives an empty string.
    for (const char* array :
         {"<Name_array id='a' count='1000000000'>Hip Knee</Name_array>", "<IDREF_array id='a' count='2'/>"}) {
        SCOPED_TRACE(array);
        TestLog log;
        const DaeDocument document(std::string("<source id='s'>") + array +
                                   "<technique_common><accessor source='#a' count='2'><param name='J' type='name'/>"
                                   "</accessor></technique_common></source>");
        const auto reader = document.Read();
        EXPECT_FALSE(reader->ReadSource(document.Find("source")));
        EXPECT_EQ(log.Count("name array a holds"), 1) << log.Text();
        const TDaeSource<TString>* names = reader->FindNameSource(Input("#s"));
        ASSERT_TRUE(names);
        EXPECT_EQ(GetSourceValue(*names, 5, 0), "");
    }
}

TEST(ColladaSource, ASourceWithoutAccessorCountsAsRead) {
    // Without an accessor nothing says how to split the array into elements, so no record is made;
    // true from ReadSource therefore does not promise that a lookup will succeed.
    const SourceRead s("<source id='s'><float_array id='a' count='1'>1</float_array></source>");
    EXPECT_TRUE(s.read);
    EXPECT_FALSE(s.floats);
}

}  // namespace
}  // namespace TS50::testing
