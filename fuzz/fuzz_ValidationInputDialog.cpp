// The e-mail and file-name validators on any text, against hand-written automata of the
// same patterns: Acceptable exactly when the automaton ends in an accepting state,
// Intermediate when the text is a start that more typing could complete, else Invalid.
#include "FuzzInput.h"

#include <Util/ValidationInputDialog.h>

#include <QValidator>

#include <cstdlib>
#include <memory>

using namespace Zelvan::Util;

namespace {

bool isAlnum(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isLocal(ushort c)
{
    static const char s_symbols[] = "!#$%&'*+/=?^_`{|}~-";
    for (const char* symbol = s_symbols; *symbol; ++symbol) {
        if (c == ushort(*symbol))
            return true;
    }
    return isAlnum(c);
}

// Unicode's white space, which "\s" means.
bool isWhite(ushort c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool isForbiddenInName(ushort c)
{
    return c == '\\' || c == '/' || c == '|' || c == ':' || c == '<' || c == '"' || c == '>' || c == '*' || c == '?';
}

QValidator::State verdict(int state, int dead, bool accepting)
{
    if (state == dead)
        return QValidator::Invalid;
    return accepting ? QValidator::Acceptable : QValidator::Intermediate;
}

// local-part atoms joined by dots, "@", then two or more dot-separated labels of letters,
// digits and inner hyphens.
QValidator::State emailState(const QString& text)
{
    enum { Start, Atom, LocalDot, LabelStart, Label, LabelHyphen, LastStart, Last, LastHyphen, Dead };
    int state = Start;
    for (const QChar qc : text) {
        const ushort c = qc.unicode();
        switch (state) {
        case Start:
        case LocalDot:
            state = isLocal(c) ? Atom : Dead;
            break;
        case Atom:
            state = c == '.' ? LocalDot : c == '@' ? LabelStart : isLocal(c) ? Atom : Dead;
            break;
        case LabelStart:
            state = isAlnum(c) ? Label : Dead;
            break;
        case Label:
        case LabelHyphen:
            state = isAlnum(c) ? Label : c == '-' ? LabelHyphen : (c == '.' && state == Label) ? LastStart : Dead;
            break;
        case LastStart:
            state = isAlnum(c) ? Last : Dead;
            break;
        case Last:
        case LastHyphen:
            state = isAlnum(c) ? Last : c == '-' ? LastHyphen : (c == '.' && state == Last) ? LastStart : Dead;
            break;
        }
        if (state == Dead)
            break;
    }
    return verdict(state, Dead, state == Last);
}

// A first character that is neither white space nor forbidden, then none that is
// forbidden or a tab, line break, vertical tab or form feed.
QValidator::State filenameState(const QString& text)
{
    enum { Start, Rest, Dead };
    int state = Start;
    for (const QChar qc : text) {
        const ushort c = qc.unicode();
        if (state == Start)
            state = isWhite(c) || isForbiddenInName(c) ? Dead : Rest;
        else if (isForbiddenInName(c) || (c >= 0x09 && c <= 0x0d))
            state = Dead;
        if (state == Dead)
            break;
    }
    return verdict(state, Dead, state == Rest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<QValidator> s_email(GetEmailValidator(nullptr));
    static const std::unique_ptr<QValidator> s_filename(GetFilenameValidator(nullptr));
    FuzzInput input(data, size);
    const bool asText = input.flag();
    // As typed text, or as any UTF-16 at all.
    QString text = asText ? QString::fromUtf8(QByteArray::fromStdString(input.rest())) : input.utf16(128);
    const QString original = text;
    int position = text.size();
    FUZZ_REQUIRE(s_email->validate(text, position) == emailState(original));
    FUZZ_REQUIRE(text == original);
    FUZZ_REQUIRE(s_filename->validate(text, position) == filenameState(original));
    FUZZ_REQUIRE(text == original);
    return 0;
}
