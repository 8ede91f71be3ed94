// Counts a style sheet as the style-sheet parser reads it, with css-tree
// (see count_tinycss2.py for what is counted).  Prints "rulesets
// declarations media"; with the arguments "time" and a number of rounds it
// prints the minimum and median milliseconds of that many parses instead.
const fs = require('fs');
const csstree = require('css-tree') // Debian's, NODE_PATH=/usr/share/nodejs;
const text = fs.readFileSync(process.argv[2], 'utf8');
if (process.argv[3] === 'time') {
  const ms = [];
  for (let i = 0; i < Number(process.argv[4] || 1); i++) {
    const start = process.hrtime.bigint();
    csstree.parse(text);
    ms.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  ms.sort((a, b) => a - b);
  console.log(ms[0], ms[Math.floor(ms.length / 2)]);
  process.exit(0);
}
const ast = csstree.parse(text, { parseValue: false, parseRulePrelude: false, parseAtrulePrelude: false });
const counts = [0, 0, 0];
const countRule = (rule) => {
  counts[0]++;
  rule.block.children.forEach((d) => {
    if (d.type === 'Declaration' && !d.property.startsWith('--')) counts[1]++;
  });
};
ast.children.forEach((node) => {
  if (node.type === 'Rule') countRule(node);
  else if (node.type === 'Atrule' && node.name.toLowerCase() === 'media' && node.block) {
    counts[2]++;
    node.block.children.forEach((inner) => { if (inner.type === 'Rule') countRule(inner); });
  }
});
console.log(counts.join(' '));
