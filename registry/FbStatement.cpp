/*
 * Prepares one SQL statement with named parameters on an FbDatabase and reads its results. The
 * constructor rewrites each :name into ?, prepares the text in the database's transaction and
 * records where each output column lies in a row buffer. The Set methods store typed values by
 * name; Execute builds an input message shaped by those values, runs the statement or opens a
 * cursor, and fetches the first row. Next fetches further rows, the Get methods decode the current
 * row, and Close ends the cursor.
 */
#include "registry/FbStatement.h"
#include "link/CodePage.h"
#include "link/Translate.h"
#include "registry/FbInternal.h"
#include "registry/FbScript.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace {

// Where a column lies in the row buffer, with the type and scale the getters decode it by.
struct ColumnInfo {
    QString name; // alias, upper case
    unsigned type = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

} // namespace

class FbStatement::Impl {
public:
    FbRef<IStatement> statement;
    FbRef<IMessageMetadata> inMeta;
    FbRef<IMessageMetadata> outMeta;
    FbRef<IResultSet> cursor;
    std::vector<ColumnInfo> columns;
    std::vector<uint64_t> outBuffer; // 8-byte aligned for the engine's message layout
    bool isSelect = false;

    const unsigned char* Row() const { return reinterpret_cast<const unsigned char*>(outBuffer.data()); }
    unsigned char* Row() { return reinterpret_cast<unsigned char*>(outBuffer.data()); }
};

QByteArray FbStatement::TranslateParams(const QString& sql, QStringList& names)
{
    // Names are replaced outside quoted texts, quoted identifiers and comments.
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const FbScript::Skip skip = FbScript::SkipLiteral(sql, i);
        if (skip.end > i) {
            out += sql.mid(i, skip.end - i);
            i = skip.end;
        } else if (sql[i] == u':' && i + 1 < n && IsIdentStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && IsIdentPart(sql[j]))
                ++j;
            // Each use adds its name, upper-cased, even when repeated: "a = :id OR b = :Id"
            // becomes "a = ? OR b = ?" with names ID, ID, matching the engine's parameters in
            // order.
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += u'?';
            i = j;
        } else {
            out += sql[i];
            ++i;
        }
    }
    return out.toUtf8();
}

FbStatement::FbStatement(FbDatabase& db, const QString& sql)
    : m_db(db)
    , m_sql(sql)
    , m_impl(std::make_unique<Impl>())
{
    const QByteArray text = TranslateParams(sql, m_uses);
    // m_uses keeps one name per placeholder in order; m_names keeps each name once, in first use,
    // and indexes m_values and m_set.
    for (const QString& u : m_uses)
        if (!m_names.contains(u))
            m_names << u;
    if (!db.Attached())
        throw FbError(Tr("Cannot prepare \"%1\": %2 is closed").arg(sql, db.File()));
    m_values.resize(size_t(m_names.size()));
    m_set.assign(size_t(m_names.size()), false);

    FbGuard(Tr("Cannot prepare \"%1\" on %2").arg(sql, db.File()), [&] {
        FbStatus st;
        // Prepared in dialect 3 within the database's current transaction, with the metadata
        // fetched along with the prepare.
        m_impl->statement.Reset(db.Attachment()->prepare(st.get(), db.Transaction(), unsigned(text.size()), text.constData(),
                                                         SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA));
        // Only a SELECT opens a cursor in Execute; other statements are executed and return at
        // most one row.
        m_impl->isSelect = m_impl->statement->getType(st.get()) == isc_info_sql_stmt_select;
        m_impl->inMeta.Reset(m_impl->statement->getInputMetadata(st.get()));
        m_impl->outMeta.Reset(m_impl->statement->getOutputMetadata(st.get()));
        IMessageMetadata* out = m_impl->outMeta.get();
        const unsigned count = out->getCount(st.get());
        for (unsigned i = 0; i < count; ++i) {
            ColumnInfo c;
            c.name = QString::fromUtf8(out->getAlias(st.get(), i)).toUpper();
            c.type = out->getType(st.get(), i);
            c.scale = out->getScale(st.get(), i);
            c.length = out->getLength(st.get(), i);
            c.offset = out->getOffset(st.get(), i);
            c.nullOffset = out->getNullOffset(st.get(), i);
            m_impl->columns.push_back(c);
        }
        // Rounded up to whole 8-byte words: a message of 13 bytes takes 2 words, 16 bytes.
        m_impl->outBuffer.assign((out->getMessageLength(st.get()) + 7) / 8, 0);
    });
    // Each placeholder must match one engine parameter; a ? written directly in the SQL would add
    // a parameter no name stands for.
    if (unsigned(m_uses.size()) != FbGuard(QString(), [&] { FbStatus st; return m_impl->inMeta->getCount(st.get()); }))
        throw FbError(Tr("Parameters of \"%1\" could not be matched to their names").arg(sql));
}

FbStatement::~FbStatement()
{
    // The cursor is closed before the statement it came from is freed.
    Close();
    if (m_impl->statement) {
        FbStatus st;
        try {
            // A successful free also drops the reference, hence Forget.
            m_impl->statement->free(st.get());
            m_impl->statement.Forget();
        } catch (const FbException&) {
            // The reference is dropped by FbRef; the engine frees the statement with the attachment.
        }
    }
}

FbStatement::Value& FbStatement::Slot(const QString& name)
{
    // Names match case-insensitively, as TranslateParams upper-cases them. A value stays set
    // across executions until replaced.
    const qsizetype i = m_names.indexOf(name.toUpper());
    if (i < 0)
        throw FbError(QStringLiteral("\"%1\" has no parameter :%2").arg(m_sql, name));
    m_set[size_t(i)] = true;
    return m_values[size_t(i)];
}

FbStatement& FbStatement::SetInt(const QString& name, int64_t value)
{
    Slot(name) = value;
    return *this;
}

FbStatement& FbStatement::SetDouble(const QString& name, double value)
{
    Slot(name) = value;
    return *this;
}

FbStatement& FbStatement::SetString(const QString& name, const QString& text)
{
    // Text is converted to bytes here, so Execute deals only in bytes and their length.
    Slot(name) = ToCodePage(text);
    return *this;
}

FbStatement& FbStatement::SetBlob(const QString& name, const QByteArray& bytes)
{
    // Wrapped in Blob so it is bound as a blob, not as text.
    Slot(name) = Blob {bytes};
    return *this;
}

FbStatement& FbStatement::SetNull(const QString& name)
{
    // An empty variant marks the value as null; its parameter keeps the type the engine gave it.
    Slot(name) = std::monostate {};
    return *this;
}

bool FbStatement::Execute()
{
    // Every named parameter needs a value before any run.
    for (size_t i = 0; i < m_set.size(); ++i)
        if (!m_set[i])
            throw FbError(QStringLiteral("\"%1\": parameter :%2 has no value").arg(m_sql, m_names[qsizetype(i)]));
    // A cursor from an earlier run is closed first, so rows of two runs are never mixed.
    Close();
    FbBurst burst(m_db);
    return FbGuard(QStringLiteral("\"%1\" failed on %2").arg(m_sql, m_db.File()), [&] {
        FbStatus st;
        IMessageMetadata* in = m_impl->inMeta.get();
        FbRef<IMessageMetadata> inMsg;
        std::vector<uint64_t> inBuffer;
        // Without placeholders no input message is built and null is passed for it.
        if (!m_uses.isEmpty()) {
            // The values' own types; the engine converts them to the columns' types.
            FbRef<IMetadataBuilder> b(in->getBuilder(st.get()));
            // The message is rebuilt on each run from the engine's own, with each placeholder's
            // type taken from its value's kind.
            for (unsigned i = 0; i < unsigned(m_uses.size()); ++i) {
                const Value& v = m_values[size_t(m_names.indexOf(m_uses[qsizetype(i)]))];
                const unsigned origType = in->getType(st.get(), i);
                const bool origText = origType == SQL_TEXT || origType == SQL_VARYING;
                if (std::holds_alternative<int64_t>(v)) {
                    b->setType(st.get(), i, SQL_INT64);
                    b->setLength(st.get(), i, 8);
                    b->setScale(st.get(), i, 0);
                } else if (std::holds_alternative<double>(v)) {
                    b->setType(st.get(), i, SQL_DOUBLE);
                    b->setLength(st.get(), i, 8);
                    b->setScale(st.get(), i, 0);
                } else if (const QByteArray* t = std::get_if<QByteArray>(&v)) {
                    // The limit keeps the text within one VARCHAR parameter, whose length goes in
                    // the two-byte prefix written below.
                    if (t->size() > 32765)
                        throw FbError(QStringLiteral("\"%1\": text for :%2 is too long").arg(m_sql, m_uses[qsizetype(i)]));
                    b->setType(st.get(), i, SQL_VARYING);
                    // An empty text still declares a size of 1; its prefix below says 0 bytes.
                    b->setLength(st.get(), i, unsigned(std::max<qsizetype>(1, t->size())));
                    // Text bound to a parameter that is not text gets character set 0; a text
                    // parameter keeps its own.
                    if (!origText)
                        b->setCharSet(st.get(), i, 0);
                } else if (std::holds_alternative<Blob>(v)) {
                    b->setType(st.get(), i, SQL_BLOB);
                    b->setLength(st.get(), i, sizeof(ISC_QUAD));
                    // A blob bound to a parameter that is not a blob gets sub type 0.
                    if (origType != SQL_BLOB)
                        b->setSubType(st.get(), i, 0);
                }
            }
            inMsg.Reset(b->getMetadata(st.get()));
            inBuffer.assign((inMsg->getMessageLength(st.get()) + 7) / 8, 0);
            unsigned char* buf = reinterpret_cast<unsigned char*>(inBuffer.data());
            for (unsigned i = 0; i < unsigned(m_uses.size()); ++i) {
                const Value& v = m_values[size_t(m_names.indexOf(m_uses[qsizetype(i)]))];
                unsigned char* field = buf + inMsg->getOffset(st.get(), i);
                // The null flag is -1 for null and 0 otherwise; a null value writes nothing into
                // its field.
                const int16_t isNull = std::holds_alternative<std::monostate>(v) ? -1 : 0;
                std::memcpy(buf + inMsg->getNullOffset(st.get(), i), &isNull, sizeof(isNull));
                if (const int64_t* x = std::get_if<int64_t>(&v)) {
                    std::memcpy(field, x, 8);
                } else if (const double* d = std::get_if<double>(&v)) {
                    std::memcpy(field, d, 8);
                } else if (const QByteArray* t = std::get_if<QByteArray>(&v)) {
                    // VARYING layout: two-byte length, then the bytes.
                    const uint16_t len = uint16_t(t->size());
                    std::memcpy(field, &len, 2);
                    std::memcpy(field + 2, t->constData(), size_t(len));
                } else if (const Blob* bl = std::get_if<Blob>(&v)) {
                    // The blob's contents are written to the database on each run, and only its id
                    // goes in the message.
                    const FbBlobId id = m_db.WriteBlob(bl->bytes);
                    ISC_QUAD quad {};
                    quad.gds_quad_high = id.High;
                    quad.gds_quad_low = id.Low;
                    std::memcpy(field, &quad, sizeof(quad));
                }
            }
        }
        void* inData = inBuffer.empty() ? nullptr : inBuffer.data();
        if (m_impl->isSelect) {
            m_impl->cursor.Reset(m_impl->statement->openCursor(st.get(), m_db.Transaction(), inMsg.get(), inData,
                                                               m_impl->outMeta.get(), 0));
            // The first row is fetched right away, so the return value says whether the SELECT
            // found any row.
            m_hasRow = m_impl->cursor->fetchNext(st.get(), m_impl->Row()) == IStatus::RESULT_OK;
        } else {
            // A statement other than SELECT that has output columns fills one row directly, and
            // that row counts as read.
            const bool hasOutput = !m_impl->columns.empty();
            m_impl->statement->execute(st.get(), m_db.Transaction(), inMsg.get(), inData,
                                       hasOutput ? m_impl->outMeta.get() : nullptr, hasOutput ? m_impl->Row() : nullptr);
            m_hasRow = hasOutput;
        }
        return m_hasRow;
    });
}

bool FbStatement::Next()
{
    // Only a SELECT's open cursor has further rows; otherwise the current row ends.
    if (!m_impl->cursor) {
        m_hasRow = false;
        return false;
    }
    return FbGuard(QStringLiteral("\"%1\" failed on %2").arg(m_sql, m_db.File()), [&] {
        FbStatus st;
        m_hasRow = m_impl->cursor->fetchNext(st.get(), m_impl->Row()) == IStatus::RESULT_OK;
        return m_hasRow;
    });
}

void FbStatement::Close()
{
    m_hasRow = false;
    if (!m_impl->cursor)
        return;
    FbStatus st;
    try {
        // A successful close drops the reference, hence Forget; after a failure Reset releases it
        // instead.
        m_impl->cursor->close(st.get());
        m_impl->cursor.Forget();
    } catch (const FbException&) {
        m_impl->cursor.Reset();
    }
}

int FbStatement::ColumnCount() const
{
    return int(m_impl->columns.size());
}

QString FbStatement::ColumnName(int i) const
{
    return m_impl->columns.at(size_t(i)).name;
}

FbStatement::ColumnKind FbStatement::KindOf(int i) const
{
    const ColumnInfo& c = m_impl->columns.at(size_t(i));
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING: return ckText;
    case SQL_SHORT:
    case SQL_LONG:
    // A scaled integer, such as one with scale -2, is reported as float.
    case SQL_INT64: return c.scale == 0 ? ckInteger : ckFloat;
    case SQL_FLOAT:
    case SQL_DOUBLE: return ckFloat;
    case SQL_BLOB: return ckBlob;
    default: return ckOther;
    }
}

int FbStatement::ColumnIndex(const QString& name) const
{
    // Aliases are stored upper-cased, so names match without regard to case.
    const QString upper = name.toUpper();
    for (size_t i = 0; i < m_impl->columns.size(); ++i)
        if (m_impl->columns[i].name == upper)
            return int(i);
    return -1;
}

int FbStatement::Column(const QString& name) const
{
    const int i = ColumnIndex(name);
    if (i < 0)
        throw FbError(QStringLiteral("\"%1\" has no column %2").arg(m_sql, name));
    // Every getter passes through here, so reading after Close or a last fetch throws instead of
    // returning the buffer's old bytes.
    if (!m_hasRow)
        throw FbError(QStringLiteral("\"%1\": no row to read %2 from").arg(m_sql, name));
    return i;
}

bool FbStatement::IsNull(const QString& column) const
{
    const ColumnInfo& c = m_impl->columns[size_t(Column(column))];
    int16_t flag = 0;
    std::memcpy(&flag, m_impl->Row() + c.nullOffset, sizeof(flag));
    // The engine keeps a 16-bit flag for each column; any nonzero value means null.
    return flag != 0;
}

int64_t FbStatement::GetInt64(const QString& column) const
{
    // A null reads as 0, the same as a real 0 unless IsNull is asked.
    if (IsNull(column))
        return 0;
    const ColumnInfo& c = m_impl->columns[size_t(Column(column))];
    const unsigned char* p = m_impl->Row() + c.offset;
    int64_t v = 0;
    switch (c.type) {
    case SQL_SHORT: { int16_t x; std::memcpy(&x, p, 2); v = x; break; }
    case SQL_LONG: { int32_t x; std::memcpy(&x, p, 4); v = x; break; }
    case SQL_INT64: { std::memcpy(&v, p, 8); break; }
    case SQL_BOOLEAN: v = *p ? 1 : 0; break;
    case SQL_FLOAT:
    // Floating values are rounded to nearest, halves away from zero: 2.5 gives 3.
    case SQL_DOUBLE: return int64_t(std::llround(GetDouble(column)));
    // Text and blob columns are parsed from their text; text that is no number gives 0.
    default: return GetString(column).trimmed().toLongLong();
    }
    // Scaled integers are cut toward zero one digit per step: 12345 with scale -2 gives 123.
    for (int s = c.scale; s < 0; ++s)
        v /= 10;
    return v;
}

int32_t FbStatement::GetInt(const QString& column) const
{
    const int64_t v = GetInt64(column);
    // Out-of-range values saturate: 5000000000 gives 2147483647.
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double FbStatement::GetDouble(const QString& column) const
{
    if (IsNull(column))
        return 0.0;
    const ColumnInfo& c = m_impl->columns[size_t(Column(column))];
    const unsigned char* p = m_impl->Row() + c.offset;
    switch (c.type) {
    case SQL_FLOAT: { float f; std::memcpy(&f, p, 4); return f; }
    case SQL_DOUBLE: { double d; std::memcpy(&d, p, 8); return d; }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        int64_t v = 0;
        if (c.type == SQL_SHORT) { int16_t x; std::memcpy(&x, p, 2); v = x; }
        else if (c.type == SQL_LONG) { int32_t x; std::memcpy(&x, p, 4); v = x; }
        else std::memcpy(&v, p, 8);
        // The scale is applied as a power of ten: 12345 with scale -2 gives 123.45.
        return double(v) * std::pow(10.0, c.scale);
    }
    // Text and blob columns are parsed; text that is no number gives 0.0.
    default: return GetString(column).trimmed().toDouble();
    }
}

QString FbStatement::GetString(const QString& column) const
{
    if (IsNull(column))
        return QString();
    const ColumnInfo& c = m_impl->columns[size_t(Column(column))];
    const unsigned char* p = m_impl->Row() + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        uint16_t len = 0;
        std::memcpy(&len, p, 2);
        // The length prefix is capped at the declared length, so at most c.length bytes are read.
        len = uint16_t(std::min<unsigned>(len, c.length));
        return FromCodePage(QByteArray(reinterpret_cast<const char*>(p + 2), len));
    }
    case SQL_TEXT: {
        QByteArray b(reinterpret_cast<const char*>(p), qsizetype(c.length));
        // CHAR values are padded with spaces; trailing spaces are removed, including any the
        // stored value had.
        while (b.endsWith(' '))
            b.chop(1);
        return FromCodePage(b);
    }
    case SQL_BLOB: return FromCodePage(GetBlob(column));
    case SQL_FLOAT:
    // 17 significant digits, so the text reads back as the same double.
    case SQL_DOUBLE: return QString::number(GetDouble(column), 'g', 17);
    default: return QString::number(GetInt64(column));
    }
}

QByteArray FbStatement::GetBlob(const QString& column, qsizetype limit) const
{
    if (IsNull(column))
        return QByteArray();
    const ColumnInfo& c = m_impl->columns[size_t(Column(column))];
    if (c.type != SQL_BLOB)
        throw FbError(QStringLiteral("\"%1\": column %2 is not a blob").arg(m_sql, column));
    ISC_QUAD quad {};
    std::memcpy(&quad, m_impl->Row() + c.offset, sizeof(quad));
    // The column holds only the blob's id; its contents come from the database, with limit passed
    // on to ReadBlob.
    return m_db.ReadBlob(FbBlobId {quad.gds_quad_high, quad.gds_quad_low}, limit);
}
