// The kinds of step the bridge tells (web/bridge.cpp): the page reads them
// here and nowhere else. Each step's kind is an index into names.
//   names      each kind's name, such as 'push' or 'zero divisor'
//   errors     the names of those that write an error line
//   precision  the digits a kind's value is written with, by name

// The kinds, as the program's bridge lists them.
export function readKinds(engine) {
  const kinds = {names: [], errors: new Set(), precision: {}};
  for (let k = 0, name; (name = engine._calc_kind_name(k)) !== 0; ++k) {
    const kind = engine.UTF8ToString(name);
    kinds.names.push(kind);
    if (engine._calc_kind_is_error(k)) kinds.errors.add(kind);
    if (engine._calc_kind_precision(k))
      kinds.precision[kind] = engine._calc_kind_precision(k);
  }
  return kinds;
}

// No kinds: a session whose program has not loaded.
export const noKinds = () => ({names: [], errors: new Set(), precision: {}});

// Whether a kind of step writes an error line.
export const isError = (kinds, kind) => kinds.errors.has(kind);
