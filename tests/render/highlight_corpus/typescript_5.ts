import {parser} from "../dist/index.js"
import {compareTree} from "./compare-tree.js"
import {SpecParser} from "./spec.js"

const specParser = new SpecParser(parser)

function test(name: string, spec: string) {
  it(name, () => {
    let {tree, doc} = specParser.parse(spec, name)
    compareTree(parser.parse(doc), tree)
  })
}

// These are the tests from revision 0.29 of the CommonMark spec,
// mechanically translated to the format used here (because their
// original format, providing expected HTML output, doesn't cover most
// of the aspects of the output that we're interested in), and then eyeballed
// to check whether the produced output corresponds to the intent of
// the test.

describe("CommonMark spec", () => {
  test("Tabs (example 1)", `
	{CB:{cT:foo	baz		bim}}
`)

  test("Tabs (example 2)", `
  	{CB:{cT:foo	baz		bim}}
`)

  test("Tabs (example 3)", `
    {CB:{cT:a	a
}    {cT:ὐ	a}}
`)

  test("Tabs (example 4)", `
{BL:{LI:  {l:-} {P:foo}

	{P:bar}}}
`)

  test("Tabs (example 5)", `
{BL:{LI:{l:-} {P:foo}

		{CB:{cT:bar}}}}
`)

  test("Tabs (example 6)", `
{Q:{q:>}		{CB:{cT:foo}}}
`)

  test("Tabs (example 7)", `
{BL:{LI:{l:-}		{CB:{cT:foo}}}}
`)

  test("Tabs (example 8)", `
    {CB:{cT:foo
}	{cT:bar}}
`)

  test("Tabs (example 9)", `
{BL:{LI: {l:-} {P:foo}
   {BL:{LI:{l:-} {P:bar}
	 {BL:{LI:{l:-} {P:baz}}}}}}}
`)

  test("Tabs (example 10)", `
{H1:{h:#}	Foo}
`)

  test("Tabs (example 11)", `
{HR:*	*	*	}
`)

  test("Precedence (example 12)", `
{BL:{LI:{l:-} {P:\`one}}
{LI:{l:-} {P:two\`}}}
`)

  test("Thematic breaks (example 13)", `
{HR:***}
{HR:---}
{HR:___}
`)

  test("Thematic breaks (example 14)", `
{P:+++}
`)

  test("Thematic breaks (example 15)", `
{P:===}
`)

  test("Thematic breaks (example 16)", `
{P:--
**
__}
`)

  test("Thematic breaks (example 17)", `
 {HR:***}
  {HR:***}
   {HR:***}
`)

  test("Thematic breaks (example 18)", `
    {CB:{cT:***}}
`)

  test("Thematic breaks (example 19)", `
{P:Foo
    ***}
`)

  test("Thematic breaks (example 20)", `
{HR:_____________________________________}
`)

  test("Thematic breaks (example 21)", `
 {HR:- - -}
`)

  test("Thematic breaks (example 22)", `
 {HR:**  * ** * ** * **}
`)

  test("Thematic breaks (example 23)", `
{HR:-     -      -      -}
`)

  test("Thematic breaks (example 24)", `
{HR:- - - -    }
`)

  test("Thematic breaks (example 25)", `
{P:_ _ _ _ a}

{P:a------}

{P:---a---}
`)

  test("Thematic breaks (example 26)", `
 {P:{Em:{e:*}-{e:*}}}
`)

  test("Thematic breaks (example 27)", `
{BL:{LI:{l:-} {P:foo}}}
{HR:***}
{BL:{LI:{l:-} {P:bar}}}
`)

  test("Thematic breaks (example 28)", `
{P:Foo}
{HR:***}
{P:bar}
`)

  test("Thematic breaks (example 29)", `
{SH2:Foo
{h:---}}
{P:bar}
`)

  test("Thematic breaks (example 30)", `
{BL:{LI:{l:*} {P:Foo}}}
{HR:* * *}
{BL:{LI:{l:*} {P:Bar}}}
`)

  test("Thematic breaks (example 31)", `
{BL:{LI:{l:-} {P:Foo}}
{LI:{l:-} {HR:* * *}}}
`)

  test("ATX headings (example 32)", `
{H1:{h:#} foo}
{H2:{h:##} foo}
{H3:{h:###} foo}
{H4:{h:####} foo}
{H5:{h:#####} foo}
{H6:{h:######} foo}
`)

  test("ATX headings (example 33)", `
{P:####### foo}
`)

  test("ATX headings (example 34)", `
{P:#5 bolt}

{P:#hashtag}
`)

  test("ATX headings (example 35)", `
{P:{Esc:\\#}# foo}
`)

  test("ATX headings (example 36)", `
{H1:{h:#} foo {Em:{e:*}bar{e:*}} {Esc:\\*}baz{Esc:\\*}}
`)

  test("ATX headings (example 37)", `
{H1:{h:#}                  foo                     }
`)

  test("ATX headings (example 38)", `
 {H3:{h:###} foo}
  {H2:{h:##} foo}
   {H1:{h:#} foo}
`)

  test("ATX headings (example 39)", `
    {CB:{cT:# foo}}
`)

  test("ATX headings (example 40)", `
{P:foo
    # bar}
`)

  test("ATX headings (example 41)", `
{H2:{h:##} foo {h:##}}
  {H3:{h:###}   bar    {h:###}}
`)

  test("ATX headings (example 42)", `
{H1:{h:#} foo {h:##################################}}
{H5:{h:#####} foo {h:##}}
`)

  test("ATX headings (example 43)", `
{H3:{h:###} foo {h:###}     }
`)

  test("ATX headings (example 44)", `
{H3:{h:###} foo ### b}
`)

  test("ATX headings (example 45)", `
{H1:{h:#} foo#}
`)

  test("ATX headings (example 46)", `
{H3:{h:###} foo {Esc:\\#}##}
{H2:{h:##} foo #{Esc:\\#}#}
{H1:{h:#} foo {Esc:\\#}}
`)

  test("ATX headings (example 47)", `
{HR:****}
{H2:{h:##} foo}
{HR:****}
`)

  test("ATX headings (example 48)", `
{P:Foo bar}
{H1:{h:#} baz}
{P:Bar foo}
`)

  test("ATX headings (example 49)", `
{H2:{h:##} }
{H1:{h:#}}
{H3:{h:###} {h:###}}
`)

  test("Setext headings (example 50)", `
{SH1:Foo {Em:{e:*}bar{e:*}}
{h:=========}}

{SH2:Foo {Em:{e:*}bar{e:*}}
{h:---------}}
`)

  test("Setext headings (example 51)", `
{SH1:Foo {Em:{e:*}bar
baz{e:*}}
{h:====}}
`)

  test("Setext headings (example 52)", `
  {SH1:Foo {Em:{e:*}bar
baz{e:*}}	
{h:====}}
`)

  test("Setext headings (example 53)", `
{SH2:Foo
{h:-------------------------}}

{SH1:Foo
{h:=}}
`)

  test("Setext headings (example 54)", `
   {SH2:Foo
{h:---}}

  {SH2:Foo
{h:-----}}

  {SH1:Foo
  {h:===}}
`)

  test("Setext headings (example 55)", `
    {CB:{cT:Foo
}    {cT:---

}    {cT:Foo}}
{HR:---}
`)

  test("Setext headings (example 56)", `
{SH2:Foo
   {h:----}      }
`)

  test("Setext headings (example 57)", `
{P:Foo
    ---}
`)

  test("Setext headings (example 58)", `
{P:Foo
= =}

{P:Foo}
{HR:--- -}
`)

  test("Setext headings (example 59)", `
{SH2:Foo  
{h:-----}}
`)

  test("Setext headings (example 60)", `
{SH2:Foo\\
{h:----}}
`)

  test("Setext headings (example 61)", `
{SH2:\`Foo
{h:----}}
{P:\`}

{SH2:<a title="a lot
{h:---}}
{P:of dashes"/>}
`)

  test("Setext headings (example 62)", `
{Q:{q:>} {P:Foo}}
{HR:---}
`)

  test("Setext headings (example 63)", `
{Q:{q:>} {P:foo
bar
===}}
`)

  test("Setext headings (example 64)", `
{BL:{LI:{l:-} {P:Foo}}}
{HR:---}
`)

  test("Setext headings (example 65)", `
{SH2:Foo
Bar
{h:---}}
`)

  test("Setext headings (example 66)", `
{HR:---}
{SH2:Foo
{h:---}}
{SH2:Bar
{h:---}}
{P:Baz}
`)

  test("Setext headings (example 67)", `

{P:====}
`)

  test("Setext headings (example 68)", `
{HR:---}
{HR:---}
`)

  test("Setext headings (example 69)", `
{BL:{LI:{l:-} {P:foo}}}
{HR:-----}
`)

  test("Setext headings (example 70)", `
    {CB:{cT:foo}}
{HR:---}
`)

  test("Setext headings (example 71)", `
{Q:{q:>} {P:foo}}
{HR:-----}
`)

  test("Setext headings (example 72)", `
{SH2:{Esc:\\>} foo
{h:------}}
`)

  test("Setext headings (example 73)", `
{P:Foo}

{SH2:bar
{h:---}}
{P:baz}
`)

  test("Setext headings (example 74)", `
{P:Foo
bar}

{HR:---}

{P:baz}
`)

  test("Setext headings (example 75)", `
{P:Foo
bar}
{HR:* * *}
{P:baz}
`)

  test("Setext headings (example 76)", `
{P:Foo
bar
{Esc:\\-}--
baz}
`)

  test("Indented code blocks (example 77)", `
    {CB:{cT:a simple
}    {cT:  indented code block}}
`)

  test("Indented code blocks (example 78)", `
{BL:{LI:  {l:-} {P:foo}

    {P:bar}}}
`)

  test("Indented code blocks (example 79)", `
{OL:{LI:{l:1.}  {P:foo}

    {BL:{LI:{l:-} {P:bar}}}}}
`)

  test("Indented code blocks (example 80)", `
    {CB:{cT:<a/>
}    {cT:*hi*

}    {cT:- one}}
`)

  test("Indented code blocks (example 81)", `
    {CB:{cT:chunk1

}    {cT:chunk2
}  {cT:
} {cT:
} {cT:
}    {cT:chunk3}}
`)

  test("Indented code blocks (example 82)", `
    {CB:{cT:chunk1
}      {cT:
}    {cT:  chunk2}}
`)

  test("Indented code blocks (example 83)", `
{P:Foo
    bar}

`)

  test("Indented code blocks (example 84)", `
    {CB:{cT:foo}}
{P:bar}
`)

  test("Indented code blocks (example 85)", `
{H1:{h:#} Heading}
    {CB:{cT:foo}}
{SH2:Heading
{h:------}}
    {CB:{cT:foo}}
{HR:----}
`)

  test("Indented code blocks (example 86)", `
    {CB:{cT:    foo
}    {cT:bar}}
`)

  test("Indented code blocks (example 87)", `
    
    {CB:{cT:foo}}
    
`)

  test("Indented code blocks (example 88)", `
    {CB:{cT:foo  }}
`)

  test("Fenced code blocks (example 89)", `
{FC:{c:\`\`\`}
{cT:<
 >}
{c:\`\`\`}}
`)

  test("Fenced code blocks (example 90)", `
{FC:{c:~~~}
{cT:<
 >}
{c:~~~}}
`)

  test("Fenced code blocks (example 91)", `
{P:{C:{c:\`\`}
