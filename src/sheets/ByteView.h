#pragma once

#include <QByteArrayView>

// Bounds-clamped slice of a view (QByteArrayView::sliced() must not run past the end).
// Not part of the library's interface.
inline QByteArrayView byteSlice(QByteArrayView view, qint64 at, qint64 length)
{
    if (at < 0 || at >= view.size() || length <= 0)
        return QByteArrayView();
    return view.sliced(at, qMin(length, view.size() - at));
}
