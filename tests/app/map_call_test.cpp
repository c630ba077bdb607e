// Calls of the map page's functions: arguments in the page's order, values
// converted by type, texts that cannot change what the script does; and the
// route handed to the page in parts that join back to it whole.
#include <QtTest>

#include "app/map_component.h"
#include "app/route_channel.h"

using namespace quorvan;

class MapCallTest : public QObject {
  Q_OBJECT
 private slots:
  void Script_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QVector<int>>("types");
    QTest::addColumn<QString>("call");
    const QString guard = QStringLiteral("if (typeof %1 === 'function') %1(%2);");
    // Value 0 is the last parameter: the window hands height, width and
    // latitude, longitude, so the page gets (width, height) and (x, y).
    QTest::newRow("resizeMap") << "resizeMap" << QStringList{"480", "640"} << QVector<int>{PageInt32, PageInt32}
                               << guard.arg("resizeMap", "640, 480");
    QTest::newRow("DrawCurrent") << "DrawCurrent" << QStringList{"35.681236", "139.767125"}
                                 << QVector<int>{PageDouble, PageDouble}
                                 << guard.arg("DrawCurrent", "139.767125, 35.681236");
    QTest::newRow("numbers read as far as they go")
        << "f" << QStringList{"12abc", "x"} << QVector<int>{PageInt32, PageDouble} << guard.arg("f", "0, 12");
    QTest::newRow("a number too large is no number")
        << "f" << QStringList{"1e999"} << QVector<int>{PageDouble} << guard.arg("f", "NaN");
    QTest::newRow("texts are quoted") << "f" << QStringList{"a\"); alert(1); (\"\n"} << QVector<int>{PageString}
                                      << guard.arg("f", "\"a\\\"); alert(1); (\\\"\\n\"");
    QTest::newRow("a name that is no identifier") << "f();alert" << QStringList{} << QVector<int>{} << QString();
  }
  void Script() {
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    QFETCH(QVector<int>, types);
    QFETCH(QString, call);
    QCOMPARE(CMapComponent::PageCallScript(name, values, types), call);
  }

  // Parts never split a character: an address of three-byte characters
  // running over every part's end comes back whole.
  void RouteGoesInPartsThatJoinBackWhole() {
    RouteChannel channel;
    std::string route = "{\"address\":\"";
    while (route.size() < 3 * RouteChannel::kPartBytes + 7) route += "東京都";
    route += "\"}";
    channel.SetRoute(3, std::make_shared<const std::string>(route));
    QCOMPARE(channel.RouteParts(), 4);
    QString joined;
    for (int part = 0; part < channel.RouteParts(); ++part) {
      const QVariantList reply = channel.routePart(part);
      QCOMPARE(reply.value(0).toInt(), 3);
      QCOMPARE(reply.value(2).toInt(), 4);
      QVERIFY(!reply.value(3).toString().contains(QChar::ReplacementCharacter));
      joined += reply.value(3).toString();
    }
    QCOMPARE(joined, QString::fromStdString(route));
    QVERIFY(channel.routePart(4).value(3).toString().isEmpty());
  }
};

QTEST_GUILESS_MAIN(MapCallTest)
#include "map_call_test.moc"
