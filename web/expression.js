// The chosen line as its expression, at the step shown: each value on the
// stack as the expression that made it, bottom first (#infix), and the top
// one as a tree (#tree). It is made from what the bridge said of each step:
// a pop takes the top expression off the stack, and a push made of `fed` of
// its token's pops joins their expressions under the token. Nothing is
// scanned or computed here: the numbers and operators are the tokens the
// program cut, and every value is one the program wrote.

'use strict';

// An expression: {text, args} for an operation, its operands left first;
// {text, from} for a leaf: a number of the line ('line'), a value left on
// the stack by an earlier line ('earlier'), or the 0 that a pop of an empty
// stack gives ('empty').

// The token of step's read, as the chosen line shows it.
function tokenText(read, step) {
  const token = read.tokens[step.token];
  return token ? shown(read.bytes.subarray(token.start, token.end)) : '';
}

// The expressions on the stack after step k of read (before its first step
// when k < read.first), bottom first.
function expressionsAt(read, k) {
  const before = read.first > 0 ? stepAt(read.first - 1).node : EMPTY_STACK;
  const stack = [];
  for (let n = before; n && n.depth > 0; n = n.below)
    stack.unshift({text: n.value, from: 'earlier'});
  let token = -1;
  let pops = [];  // the expressions the token has popped, the top one first
  for (let j = read.first; j <= k; ++j) {
    const step = stepAt(j);
    if (step.token !== token) {
      token = step.token;
      pops = [];
    }
    if (step.kind === 'pop') {
      pops.push(stack.pop() ?? {text: step.value, from: 'earlier'});
    } else if (step.kind === 'empty') {
      pops.push({text: step.value, from: 'empty'});
    } else if (step.kind === 'push') {
      const text = tokenText(read, step);
      stack.push(
          step.fed === 0 ? {text, from: 'line'} :
                           {text, args: pops.slice(-step.fed).reverse()});
    }
    // A full stack drops what was made; a zero divisor has dropped the
    // divisor, and an unknown command changes nothing: the stack stays.
  }
  return stack;
}

// The parts of an expression's infix text: each operation in parentheses,
// each leaf marked where it did not come from the line's own numbers.
function infixParts(e, parts) {
  if (e.args) {
    parts.push('(');
    e.args.forEach((arg, i) => {
      if (i > 0) parts.push(` ${e.text} `);
      infixParts(arg, parts);
    });
    parts.push(')');
  } else if (e.from === 'line') {
    parts.push(e.text);
  } else {
    parts.push(leafSpan(e));
  }
  return parts;
}

// A leaf that is not one of the line's numbers, marked and explained.
function leafSpan(e) {
  const span = document.createElement('span');
  span.className = e.from;
  span.title = e.from === 'empty' ? 'a pop of the empty stack gives 0' :
                                    'left on the stack by an earlier line';
  span.textContent = e.text;
  const note = document.createElement('span');
  note.className = 'visually-hidden';
  note.textContent = e.from === 'empty' ? ' (from the empty stack)' :
                                          ' (from an earlier line)';
  span.append(note);
  return span;
}

// One node of the tree and, below it, its operands.
function treeItem(e) {
  const li = document.createElement('li');
  const node = document.createElement('span');
  node.className = e.args ? 'op' : `leaf ${e.from}`;
  node.dataset.node = e.text;
  if (!e.args && e.from !== 'line') node.dataset[e.from] = '';
  node.textContent = e.text;
  if (!e.args && e.from !== 'line')
    node.title = e.from === 'empty' ? 'the empty stack: 0' : 'an earlier line';
  li.append(node);
  if (e.args) {
    const ul = document.createElement('ul');
    ul.append(...e.args.map(treeItem));
    li.append(ul);
  }
  return li;
}

const drawnExpression = {
  session: null,
  key: ''
};

// Draws the expressions of the stepper's view (null: none), once per step.
function drawExpression(view) {
  const key = view ? `${view.read.first} ${view.k}` : '';
  if (drawnExpression.session === state.session && drawnExpression.key === key)
    return;
  Object.assign(drawnExpression, {session: state.session, key});
  const stack = view ? expressionsAt(view.read, view.k) : [];
  $('infix').replaceChildren(...stack.map((e) => {
    const li = document.createElement('li');
    li.dataset.infix = '';
    li.append(...infixParts(e, []));
    return li;
  }));
  $('infix-none').hidden = stack.length > 0;
  const top = stack[stack.length - 1];
  const tree = document.createElement('ul');
  if (top) tree.append(treeItem(top));
  $('tree').replaceChildren(...(top ? [tree] : []));
  $('tree').setAttribute(
      'aria-label',
      top ? `The top value as a tree: ${
                $('infix').lastElementChild.textContent}` :
            'No value on the stack');
}

// On a narrow screen the expressions start folded away, below the stack.
if (matchMedia('(max-width: 48rem)').matches)
  document.getElementById('expression').open = false;
