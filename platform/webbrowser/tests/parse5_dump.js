// The parser peer: each file named on the command line parsed by parse5
// and written as the canonical tree dump the browser control's test
// compares with its own (one "#file <name>" line before each dump); with
// --hash first, only the SHA-1 of each dump (its lines joined by "\n").
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const parse5 = require('parse5');

function dump(node, depth, out) {
    const pad = '  '.repeat(depth);
    for (const child of node.childNodes || []) {
        switch (child.nodeName) {
        case '#text': out.push(pad + JSON.stringify(child.value)); break;
        case '#comment': out.push(pad + '<!--' + JSON.stringify(child.data) + '-->'); break;
        case '#documentType': out.push(pad + '<!DOCTYPE ' + child.name + '>'); break;
        default: {
            const attrs = child.attrs.map(a => ' ' + (a.prefix ? a.prefix + ':' : '') + a.name + '=' + JSON.stringify(a.value));
            out.push(pad + '<' + child.tagName + attrs.join('') + '>');
            dump(child.tagName === 'template' ? child.content : child, depth + 1, out);
        }
        }
    }
}

let args = process.argv.slice(2);
const hash = args[0] === '--hash';
if (hash) args = args.slice(1);
for (const file of args) {
    const out = [];
    // No script ever runs in the control: its parser reads as one with scripting off.
    dump(parse5.parse(fs.readFileSync(file, 'utf8'), {scriptingEnabled: false}), 0, out);
    const body = out.join('\n');
    const text = hash ? crypto.createHash('sha1').update(body, 'utf8').digest('hex') : body;
    process.stdout.write('#file ' + file + '\n' + text + '\n');
}
