#include "scriptbuiltins.h"

#include <QDebug>
#include <QJSEngine>

namespace {

const char* const kFileName = "lumaplot-script-builtins";

// Each stand-in reads the length and converts its arguments once, as the
// engine's own does and in the same order, then hands the engine's own the
// range as places counted from 0, one slice at a time. (The engine's own
// reads the length again for each slice: only an array-like whose length is
// a getter could tell.) The engine's own stays reachable only here, through
// calls bound to it, so nothing a script changes (Function.prototype.call,
// Math) changes what the stand-ins do.
const char* const kStandIns = R"JS(
(function (ownFill, ownCopyWithin, sliceLength) {
    'use strict';
    var trunc = Math.trunc, min = Math.min, max = Math.max;
    var toObject = Object, defineProperty = Object.defineProperty, describe = Object.getOwnPropertyDescriptor;
    var call = Function.prototype.call;
    var callFill = call.bind(ownFill), callCopy = call.bind(ownCopyWithin);
    var highestLength = 9007199254740991;
    var twoTo63 = 9223372036854775808;
    // The engine's own fill takes a start or end of 2^63 or more (Infinity
    // too) as the lowest whole number it holds, so as the first place; its
    // copyWithin does not. Asked here, so the stand-in follows whichever.
    var fillWraps = callFill([0], 1, twoTo63)[0] === 1;

    function integer(value) {
        var n = +value;
        return n !== n ? 0 : trunc(n);
    }
    function lengthOf(object) {
        var n = object.length;
        // An array's own length needs no converting.
        if (n >>> 0 === n)
            return n;
        n = integer(n);
        return n <= 0 ? 0 : min(n, highestLength);
    }
    // A place given relative to the length (negative: from the end), as a place from 0.
    function place(value, length, wraps) {
        var n = integer(value);
        if (wraps && n >= twoTo63)
            n = -Infinity;
        return n < 0 ? max(length + n, 0) : min(n, length);
    }
    // In the engine's own place, under its name, with its length and its
    // place's attributes (not enumerable, as built-ins are).
    function replace(name, own, standIn) {
        defineProperty(standIn, 'name', describe(own, 'name'));
        defineProperty(standIn, 'length', describe(own, 'length'));
        var slot = describe(Array.prototype, name);
        slot.value = standIn;
        defineProperty(Array.prototype, name, slot);
    }

    // Named arguments, never the arguments object: it would cost more than
    // the filling of a short array. A missing one is undefined, which each
    // takes as the engine's own does.
    replace('fill', ownFill, function fill(value, start, end) {
        // Without an object the engine's own refuses it, in its own words.
        if (this === null || this === undefined)
            return callFill(this, value, start, end);
        var object = toObject(this);
        var length = lengthOf(object);
        var at = start === undefined ? 0 : place(start, length, fillWraps);
        var last = end === undefined ? length : place(end, length, fillWraps);
        while (at < last) {
            var next = last - at > sliceLength ? at + sliceLength : last;
            callFill(object, value, at, next);
            at = next;
        }
        return object;
    });

    replace('copyWithin', ownCopyWithin, function copyWithin(target, start, end) {
        if (this === null || this === undefined)
            return callCopy(this, target, start, end);
        var object = toObject(this);
        var length = lengthOf(object);
        var to = place(target, length, false);
        var from = place(start, length, false);
        var last = end === undefined ? length : place(end, length, false);
        var count = min(last - from, length - to);
        if (from < to && to < from + count) {
            // The places copied to overlap those still to be read further
            // on: the last slice first, as the engine's own goes backwards.
            while (count > 0) {
                var back = min(count, sliceLength);
                count -= back;
                callCopy(object, to + count, from + count, from + count + back);
            }
        } else {
            for (var done = 0; done < count;) {
                var ahead = min(count - done, sliceLength);
                callCopy(object, to + done, from + done, from + done + ahead);
                done += ahead;
            }
        }
        return object;
    });
})
)JS";

} // namespace

namespace ScriptBuiltins {

QString fileName()
{
    return QString::fromLatin1(kFileName);
}

void install(QJSEngine* engine)
{
    const QJSValue prototype = engine->globalObject().property(QStringLiteral("Array")).property(QStringLiteral("prototype"));
    const QJSValue installed = engine->evaluate(QString::fromLatin1(kStandIns), fileName())
                                   .call({prototype.property(QStringLiteral("fill")),
                                          prototype.property(QStringLiteral("copyWithin")), kSliceLength});
    // Only a fault of the program's own could get here; the engine's own then stay.
    if (installed.isError())
        qWarning().noquote() << "Script: the stoppable built-ins were not installed:" << installed.toString();
}

} // namespace ScriptBuiltins
