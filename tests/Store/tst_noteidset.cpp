/*
 * Checks NoteIDSet, a set of QUuid given an initial room, by filling it with generated ids and
 * comparing its size and membership against a QSet. idsOf builds deterministic ids for a range of
 * indices. Ids numbered from zero go in, and ids numbered from count onward are checked as absent.
 * Data rows vary the bit pattern, the id count, the initial room and whether the null uuid is
 * added.
 */
#include "Store/Model/Repositories/NoteIDSet.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

namespace {

// Which bytes of an id carry the index: all random, or only a few fixed positions over a constant
// base.
enum class Pattern { random, lastByte, firstWord, middleBytes };

// Ids that differ where `pattern` says, numbered from `from`: random ones,
// as the program makes, and ones that differ in a few bits only, as
// another program's might.
QList<QUuid> idsOf(Pattern pattern, int from, int count)
{
    QList<QUuid> ids;
    // Seeded from `from`, so a given range yields the same random ids on every run, and the input
    // and outside ranges draw different sequences.
    QRandomGenerator random(quint32(from) + 7);
    for (int i = from; i < from + count; ++i) {
        // Constant base id; each non-random pattern overwrites only the bytes named below with
        // bits of the index.
        QUuid id(0x12345678, 0x9abc, 0x4def, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77);
        switch (pattern) {
        case Pattern::random:
            id = QUuid(random.generate(), ushort(random.generate()), ushort(random.generate()),
                       uchar(random.generate()), uchar(random.generate()),
                       uchar(random.generate()), uchar(random.generate()),
                       uchar(random.generate()), uchar(random.generate()),
                       uchar(random.generate()), uchar(random.generate()));
            break;
        case Pattern::lastByte:
            // Index bits 0–15 go in the last two bytes, giving 65,536 distinct ids. The largest
            // index used, 40,049, still fits.
            id.data4[7] = uchar(i);
            id.data4[6] = uchar(i >> 8);
            break;
        case Pattern::firstWord:
            // Index shifted into bits 12–31 of data1, leaving the low 12 bits zero. For example,
            // 20,000 << 12 = 81,920,000.
            id.data1 = uint(i) << 12;
            break;
        case Pattern::middleBytes:
            // Index bits in data4[2] and data4[3], the middle of the id, with the bytes around
            // them constant.
            id.data4[2] = uchar(i);
            id.data4[3] = uchar(i >> 8);
            break;
        }
        ids.append(id);
    }
    return ids;
}

} // namespace

class NoteIDSetTest : public QObject
{
    Q_OBJECT

private slots:
    // Whatever the ids look like and however much room was asked for, the
    // set holds exactly the ids put in, each once, the null id included.
    void holdsExactlyTheIdsPutIn_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("withNull");
        QTest::newRow("random, room for all") << int(Pattern::random) << 5000 << 5000 << false;
        QTest::newRow("random, grows from nothing") << int(Pattern::random) << 5000 << 0 << true;
        QTest::newRow("last bytes only") << int(Pattern::lastByte) << 20000 << 20000 << false;
        // Room for 10 ids but 20,000 inserted, so the set must grow many times while keeping every
        // id.
        QTest::newRow("high bits of the first word") << int(Pattern::firstWord) << 20000 << 10
                                                     << true;
        QTest::newRow("middle bytes only") << int(Pattern::middleBytes) << 20000 << 20000
                                           << false;
        QTest::newRow("one id") << int(Pattern::random) << 1 << 0 << false;
        QTest::newRow("none") << int(Pattern::random) << 0 << 0 << false;
        QTest::newRow("the null id alone") << int(Pattern::random) << 0 << 0 << true;
    }
    void holdsExactlyTheIdsPutIn()
    {
        QFETCH(int, pattern);
        QFETCH(int, count);
        QFETCH(int, room);
        QFETCH(bool, withNull);
        QList<QUuid> in = idsOf(Pattern(pattern), 0, count);
        // The null id goes into the middle of the input, not at an end.
        if (withNull)
            in.insert(in.size() / 2, QUuid());
        // Indices count through 2·count+49, none of which the input used. With count 0, this still
        // gives 50 ids to check as absent.
        const QList<QUuid> out = idsOf(Pattern(pattern), count, count + 50);
        const QSet<QUuid> reference(in.cbegin(), in.cend());

        NoteIDSet set{std::size_t(room)};
        for (const QUuid &id : std::as_const(in))
            set.insert(id);
        // Each id a second time: the set does not change.
        for (const QUuid &id : std::as_const(in))
            set.insert(id);

        // The QSet reference already counts each id, and the null id, once, so any duplicate kept
        // by the set shows up as a larger size.
        QCOMPARE(set.size(), std::size_t(reference.size()));
        for (const QUuid &id : std::as_const(in))
            QVERIFY2(set.contains(id), qPrintable(id.toString()));
        for (const QUuid &id : out) {
            // Random ids from another seed could equal an input id, so only ids missing from the
            // reference are required to be absent.
            if (!reference.contains(id))
                QVERIFY2(!set.contains(id), qPrintable(id.toString()));
        }
        QCOMPARE(set.contains(QUuid()), withNull);
    }
};

QTEST_GUILESS_MAIN(NoteIDSetTest)
#include "tst_noteidset.moc"
