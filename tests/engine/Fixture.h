#pragma once
// A small page (100 x 60 mm, 5 mm margins) so that pagination cases need only
// a few rows. Body: from 11 mm (after the 6 mm header) to 50 mm (before the
// 5 mm footer), 39 mm. Group header and footer 5 mm each, detail 4 mm.
#include "engine/Layout.h"
#include "engine/Template.h"

#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

namespace enginetest {

inline const char *kSmallReport = R"(
report small
paper 100 60
margins 5 5 5 5
font family=Arial size=7
fields G N V M
header height=6
  label hdr text="HDR" left=0 top=0 width=20
  label rt left=30 top=0 width=40
group G
  groupheader height=5
    field gh field=G left=0 top=0 width=20
  groupfooter height=5
    field glast field=N left=0 top=0 width=20
    calc gsum sum=V reset=group format="#,0.00" left=60 top=0 width=20 align=right
detail height=4
  field dn field=N left=0 top=0 width=20
  memo dm field=M left=30 top=0 width=25
  field dv field=V format="#,0.00" left=60 top=0 width=20 align=right
summary height=5
  label tot text="TOTAL" left=0 top=0 width=20
  calc tsum sum=V reset=report format="#,0.00" left=60 top=0 width=20 align=right
footer height=5
  sysvar pg var=pagenumber left=80 top=0 width=10 align=right
)";

struct Row {
    QString g, n;
    double v;
    QString m;
};

inline ded::engine::MemoryRowSource rowsOf(const std::vector<Row> &rows)
{
    ded::engine::MemoryRowSource src;
    src.setFields({"G", "N", "V", "M"});
    for (const Row &r : rows)
        src.addRow({r.g, r.n, r.v, r.m});
    return src;
}

// Rows "<g>1".."<g>n" of group g with value 1 each.
inline std::vector<Row> group(const QString &g, int n, const QString &memo = {})
{
    std::vector<Row> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({g, g + QString::number(i), 1.0, memo});
    return out;
}

inline std::vector<Row> concat(std::vector<Row> a, const std::vector<Row> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Hit {
    int page; // 1-based
    double y;
    double x;
};

inline std::vector<Hit> find(const ded::engine::Document &doc, const QString &text)
{
    std::vector<Hit> out;
    for (const auto &p : doc.pages)
        for (const auto &prim : p.items)
            if (prim.kind == ded::engine::Primitive::Text && prim.text == text)
                out.push_back({p.number, prim.y, prim.x});
    return out;
}

inline std::vector<int> pagesOf(const ded::engine::Document &doc, const QString &text)
{
    std::vector<int> out;
    for (const Hit &h : find(doc, text))
        out.push_back(h.page);
    return out;
}

// A text primitive at (x, y) mm.
inline ded::engine::Primitive textAt(double x, double y, const QString &s, int font = 0, QRgb color = 0xff000000)
{
    ded::engine::Primitive p;
    p.kind = ded::engine::Primitive::Text;
    p.x = x;
    p.y = y;
    p.text = s;
    p.font = static_cast<unsigned char>(font);
    p.color = color;
    return p;
}

// A device that refuses every write, like a full disk.
class FullDevice : public QIODevice {
public:
    FullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace enginetest
