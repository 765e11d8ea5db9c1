import{a,b,c,d}from"./chunk-GLPNDQSJ.js";import"./chunk-NXA5UK7V.js";export{d as css,b as cssCompletionSource,c as cssLanguage,a as defineCSSCompletionSource};
